#include "dialog_layer/startup_services.h"

#include "dialog_layer/backend.h"

namespace zandrel {

// With common controls 6 in the manifest the dialogs' controls then take the visual styles.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && backend::InitControlClasses(init->dwICC);
}

void AfxEnableControlContainer() {
    backend::InitControlContainer();
}

}  // namespace zandrel
