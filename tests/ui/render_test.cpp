/*
 * Fills the main dialog through its own buttons, grabs the window as an image and saves it as
 * main_dialog.png in ZANDREL_RENDER_DIR. RunRenderTest hands the class to QTest.
 */
#include <QDir>
#include <QImage>
#include <QTest>

#include "main_dialog_fixture.h"

// Renders the dialogs to PNG files under the build tree, for a person to look at.
class RenderTest : public QObject {
    Q_OBJECT

private slots:
    void mainDialog() {
        ScriptedModalServices services;
        // Two buttons share this queue: the first folder goes to the add button, the second to the
        // browse button.
        services.folderAnswers = {"/srv/固件/应用程序", "/srv/输出"};
        services.fileAnswers = {std::vector<std::string>{"/srv/固件/配置.cfg", "/srv/固件/内核.bin"}};
        MainDialogRun run(services);
        QImage image;
        run.Run([&](CZandrelDlg&, QDialog& window) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_BROWSE);
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            // Grabbed inside the run, while the window is still up.
            image = window.grab().toImage();
        });
        const QString file = QDir(ZANDREL_RENDER_DIR).filePath("main_dialog.png");
        QVERIFY(image.save(file));
        QVERIFY(!image.isNull());
        qInfo("main dialog rendered to %s", qPrintable(file));
    }
};

int RunRenderTest(int argc, char* argv[]) {
    RenderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "render_test.moc"
