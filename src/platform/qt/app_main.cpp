#include <QApplication>
#include <QLibraryInfo>
#include <cstdio>

#include "platform/end_request.h"
#include "platform/qt/qt_translation.h"
#include "platform/win_app.h"

int AfxWinMain(int argc, char* argv[], const ResourceTable& resources) {
    QApplication qtApplication(argc, argv);
    if (!InstallChineseQtTranslation()) {
        // The dialog still works; only Qt's own buttons and pickers stay English.
        std::fprintf(stderr, "Qt's Chinese translation is missing in %s\n",
                     qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }
    AfxWinInit(argc > 0 ? argv[0] : std::string(), resources);
    // SIGTERM at logout, SIGINT, SIGHUP: the application ends as the operator would end it.
    const EndRequestWatch endRequests;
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
