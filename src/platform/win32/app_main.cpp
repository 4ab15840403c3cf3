#include "platform/end_request.h"
#include "platform/win32/win32_api.h"
#include "platform/win_app.h"

int AfxWinMain(int, char*[], const ResourceTable& resources) {
    // The module's own path: argv[0] is whatever the caller typed.
    AfxWinInit(win32::ModulePath(), resources);
    // The console's close, logoff and shutdown events: the application ends as the operator would end it.
    const EndRequestWatch endRequests;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return -1;
    }
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    win32::RunMessageLoop();
    return app->ExitInstance();
}
