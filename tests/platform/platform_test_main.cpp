/*
 * Sets up one QApplication, one CWinApp and the probe dialog's template, then runs the platform
 * test classes in turn.
 */
#include <QApplication>
#include <QTest>

#include "platform/win_app.h"
#include "platform_tests.h"
#include "probe_dialog.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    CWinApp app;
    ResourceTable resources;
    resources.dialogs = {ProbeDialogTemplate()};
    AfxWinInit(argv[0], resources);
    return RunPlatformTests(argc, argv);
}
