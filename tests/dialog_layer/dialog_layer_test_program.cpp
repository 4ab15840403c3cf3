#include "dialog_layer/win_app.h"
#include "probe_dialog.h"
#include "test_backend.h"

namespace zandrel {

void SetUpTestProgram(const char* argv0) {
    // The layer's tests run as an application of their own, with the probe dialog as its resources.
    static CWinApp app;
    static ResourceTable resources;
    resources.dialogs = {ProbeDialogTemplate()};
    AfxWinInit(argv0, resources);
}

}  // namespace zandrel
