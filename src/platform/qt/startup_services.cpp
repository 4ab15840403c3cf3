#include "platform/startup_services.h"

// Qt's widgets need no registration.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return true; }

// Dialogs here host no embedded controls of other programs.
void AfxEnableControlContainer() {}
