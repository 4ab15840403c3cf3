/*
 * Checks how a message box request is filled in, for the application's own box and for a dialog's,
 * and how an application name is cut out of a path. The box tests put a ScriptedModalServices on
 * the stack, which records each request in messageBoxes instead of waiting for a click, and then
 * read the record back. The tests are private slots of one QObject, which RunMessageBoxTest hands
 * to QTest::qExec.
 */
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTest>

#include "platform/message_box.h"
#include "platform/qt/qt_widgets.h"
#include "platform/win_app.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs this slot with applicationNameFromExecutable by the _data suffix and calls that
    // test once for each row added here.
    void applicationNameFromExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("installed") << "/usr/bin/Zandrel" << "Zandrel";
        QTest::newRow("with extension") << "C:/tools/Zandrel.exe" << "Zandrel";
        QTest::newRow("renamed copy") << "./镜像工具-v2.bin" << "镜像工具-v2";
        QTest::newRow("last extension only") << "/opt/zandrel.tar.gz" << "zandrel.tar";
        // The only dot belongs to the folder, so the folder has to be split off before an
        // extension is looked for.
        QTest::newRow("dot in the folder") << "/opt/x.y/tool" << "tool";
        QTest::newRow("bare name") << "Zandrel" << "Zandrel";
    }
    void applicationNameFromExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(ApplicationNameFromPath(path.toStdString())), name);
    }

    void applicationBoxCarriesTheExecutablesName() {
        // Has to exist before the first box: its constructor registers it as the modal services.
        ScriptedModalServices services;
        AfxMessageBox("请选择删除项!");
        AfxMessageBox("失败", MB_OK | MB_ICONHAND, 0, "原因");
        QCOMPARE(services.messageBoxes.size(), std::size_t{2});
        const MessageBoxRequest& plain = services.messageBoxes[0].request;
        // This test program runs as the application: its name is the caption.
        QCOMPARE(QString::fromStdString(plain.caption),
                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(plain.text, "请选择删除项!");
        // The first call passes no type, so this is the default one.
        QCOMPARE(plain.type, MB_OK | MB_ICONEXCLAMATION);
        QCOMPARE(plain.detail, "");
        const MessageBoxRequest& withReason = services.messageBoxes[1].request;
        QCOMPARE(withReason.type, MB_OK | MB_ICONHAND);
        QCOMPARE(withReason.detail, "原因");
    }

    void dialogsOwnBoxKeepsItsCaptionAndType() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        // Queued before DoModal, because RunDialog takes the script from the queue once the window
        // is shown.
        services.dialogScripts.push_back([&](QDialog& window) {
            dialog.MessageBox("镜像生成路径不能为空!", "Zandrel", MB_OK);
            QCOMPARE(services.messageBoxes.at(0).owner, HandleOf(&window));
        });
        dialog.DoModal();
        const MessageBoxRequest& request = services.messageBoxes.at(0).request;
        QCOMPARE(request.caption, "Zandrel");
        QCOMPARE(request.type, MB_OK);
    }
};

int RunMessageBoxTest(int argc, char* argv[]) {
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "message_box_test.moc"
