#include <QApplication>

#include "platform/win_app.h"
#include "res/zandrel_resources.h"
#include "ui_tests.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    // As the program starts: the framework gets the resources and names the application.
    AfxWinInit(argv[0], ZandrelResources());
    return RunUiTests(argc, argv);
}
