#include <QTest>

#include "main_dialog_fixture.h"

using Paths = std::vector<std::string>;

class ExchangeTest : public QObject {
    Q_OBJECT

private slots:
    // Clear and "..." write the members back without reading first: what
    // was typed since the last read is replaced.
    void typedVersionResetByClearAndBrowse_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QString>("versionAfter");
        QTest::newRow("clear after start") << IDC_BTN_CLEAR << false << "";
        QTest::newRow("browse after start") << IDC_BTN_BROWSE << false << "";
        QTest::newRow("clear after a read") << IDC_BTN_CLEAR << true << "1.0.0.1";
        QTest::newRow("browse after a read") << IDC_BTN_BROWSE << true << "1.0.0.1";
    }
    void typedVersionResetByClearAndBrowse() {
        QFETCH(int, command);
        QFETCH(bool, readFirst);
        QFETCH(QString, versionAfter);
        ScriptedModalServices services;
        services.folderAnswers = {std::nullopt, "/srv/out"};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            if (readFirst) {
                run.Type(IDC_EDIT_VERSION, "1.0.0.1");
                run.Click(IDC_BTN_ADD_DIR);  // reads the controls; the picker is cancelled
                QCOMPARE(dialog.m_version, "1.0.0.1");
            } else {
                services.folderAnswers.pop_front();
            }
            run.Type(IDC_EDIT_VERSION, "9.9.9.9");
            run.Click(command);
            QCOMPARE(run.EditText(IDC_EDIT_VERSION), versionAfter);
        });
    }

    void typedImagePathKeptByAddFile() {
        ScriptedModalServices services;
        services.fileAnswers = {Paths{"/srv/a"}};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Type(IDC_EDIT_IMAGE_PATH, "/srv/typed.bin");
            run.Type(IDC_EDIT_VERSION, "2.0");
            run.Click(IDC_BTN_ADD_FILE);
            QCOMPARE(run.EditText(IDC_EDIT_IMAGE_PATH), QStringLiteral("/srv/typed.bin"));
            QCOMPARE(run.EditText(IDC_EDIT_VERSION), QStringLiteral("2.0"));
            QCOMPARE(dialog.m_imagePath, "");  // Add file exchanges nothing
        });
    }

    void deleteReadsBeforeItWrites() {
        ScriptedModalServices services;
        services.fileAnswers = {Paths{"/srv/a"}};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            run.Select(0);
            run.Type(IDC_EDIT_VERSION, "3.3.3.3");
            run.Click(IDC_BTN_DELETE);
            QCOMPARE(run.EditText(IDC_EDIT_VERSION), QStringLiteral("3.3.3.3"));
            QCOMPARE(dialog.m_version, "3.3.3.3");
        });
    }

    void enterInEitherEditOpensTheFolderPicker_data() {
        QTest::addColumn<int>("edit");
        QTest::newRow("image path") << IDC_EDIT_IMAGE_PATH;
        QTest::newRow("version") << IDC_EDIT_VERSION;
    }
    void enterInEitherEditOpensTheFolderPicker() {
        QFETCH(int, edit);
        ScriptedModalServices services;
        services.folderAnswers = {"/srv/pkg"};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Type(IDC_EDIT_IMAGE_PATH, "/srv/out/x.bin");
            run.Type(edit, edit == IDC_EDIT_VERSION ? "1.2.3.4" : "/srv/out/x.bin");
            QTest::keyClick(WidgetOf(dialog.GetDlgItem(edit)), Qt::Key_Return);
            QCOMPARE(ListItems(dialog), (std::vector<ListItem>{{"/srv/pkg", kDirectory}}));
        });
        QCOMPARE(services.folderRequests.size(), std::size_t{1});
        QCOMPARE(services.folderRequests[0].request.initialSelection, "/srv/out/x.bin");
    }

    void addDirectoryOpensOnTheBrowsedImagePath() {
        ScriptedModalServices services;
        services.folderAnswers = {"/srv/out", std::nullopt};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, QDialog&) {
            run.Click(IDC_BTN_BROWSE);
            run.Click(IDC_BTN_ADD_DIR);
        });
        QCOMPARE(services.folderRequests.at(1).request.initialSelection, "/srv/out/UserApp.bin");
    }
};

int RunExchangeTest(int argc, char* argv[]) {
    ExchangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "exchange_test.moc"
