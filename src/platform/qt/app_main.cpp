#include <QApplication>

#include "platform/win_app.h"

int AfxWinMain(int argc, char* argv[], const ResourceTable& resources) {
    QApplication qtApplication(argc, argv);
    AfxWinInit(argc > 0 ? argv[0] : std::string(), resources);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return -1;
    }
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    QApplication::exec();
    return app->ExitInstance();
}
