#include "platform/win32/win32_api.h"
#include "platform/win_app.h"

int AfxWinMain(int, char*[], const ResourceTable& resources) {
    // The module's own path: argv[0] is whatever the caller typed.
    AfxWinInit(win32::ModulePath(), resources);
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
