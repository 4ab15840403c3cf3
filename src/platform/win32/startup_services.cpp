#include "platform/startup_services.h"

#include "platform/win32/win32_api.h"

// Registers the common control classes; with common controls 6 in the
// manifest the dialogs' controls then take the visual styles.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && win32::InitControlClasses(init->dwICC);
}

// OLE for the thread: the shell's folder picker and controls of other programs need it.
void AfxEnableControlContainer() { win32::InitOle(); }
