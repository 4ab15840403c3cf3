#include <QTest>

#include "main_dialog_fixture.h"

using Answer = std::optional<std::string>;
using Items = std::vector<ListItem>;
using Paths = std::vector<std::string>;
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Items)

class MainDialogCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void addDirectory_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Items>("items");
        QTest::newRow("folder") << Answer("/srv/pkg") << Items{{"/srv/pkg", kDirectory}};
        QTest::newRow("one trailing separator removed") << Answer("/srv/pkg/") << Items{{"/srv/pkg", kDirectory}};
        QTest::newRow("only one removed") << Answer("/srv/pkg//") << Items{{"/srv/pkg/", kDirectory}};
        QTest::newRow("root stays the root") << Answer("/") << Items{{"/", kDirectory}};
        QTest::newRow("non-ASCII") << Answer("/srv/固件 包") << Items{{"/srv/固件 包", kDirectory}};
        QTest::newRow("cancelled") << Answer() << Items{};
        QTest::newRow("path does not fit") << Answer("/" + std::string(MAX_PATH, 'p')) << Items{};
    }
    void addDirectory() {
        QFETCH(Answer, answer);
        QFETCH(Items, items);
        ScriptedModalServices services;
        services.folderAnswers.push_back(answer);
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog& window) {
            run.Type(IDC_EDIT_IMAGE_PATH, "/srv/out/image.bin");
            run.Click(IDC_BTN_ADD_DIR);
            QCOMPARE(ListItems(dialog), items);
            QCOMPARE(dialog.m_imagePath, "/srv/out/image.bin");  // read first
            QCOMPARE(services.folderRequests.size(), std::size_t{1});
            QCOMPARE(services.folderRequests[0].owner, HandleOf(&window));
        });
        const FolderPickerRequest& request = services.folderRequests.at(0).request;
        QCOMPARE(request.title, "请选择文件夹");
        QVERIFY(request.fileSystemOnly);
        QCOMPARE(request.initialSelection, "/srv/out/image.bin");
        QVERIFY(services.messageBoxes.empty());  // nothing is shown, also when nothing was added
    }

    void addFiles_data() {
        QTest::addColumn<std::optional<Paths>>("answer");
        QTest::addColumn<Items>("items");
        QTest::newRow("one file") << std::optional<Paths>(Paths{"/srv/a.bin"}) << Items{{"/srv/a.bin", kFile}};
        QTest::newRow("several, in the dialog's order")
            << std::optional<Paths>(Paths{"/srv/c", "/srv/a", "/srv/b"})
            << Items{{"/srv/c", kFile}, {"/srv/a", kFile}, {"/srv/b", kFile}};
        QTest::newRow("cancelled") << std::optional<Paths>() << Items{};
    }
    void addFiles() {
        QFETCH(std::optional<Paths>, answer);
        QFETCH(Items, items);
        ScriptedModalServices services;
        services.fileAnswers.push_back(answer);
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            QCOMPARE(ListItems(dialog), items);
        });
        const OpenFileRequest& request = services.fileRequests.at(0);
        QVERIFY(request.allowMultiSelect);
        QCOMPARE(request.filters.at(0).name, "All Files (*.*)");
        QCOMPARE(request.filters.at(0).patterns, "*.*");
        QVERIFY(services.messageBoxes.empty());
    }

    void selectionLargerThanTheBufferAddsEveryFile() {
        Paths chosen;
        std::size_t bytes = 0;
        for (int i = 0; bytes <= CZandrelDlg::kFileNameBufferSize; ++i) {
            chosen.push_back("/srv/firmware/" + std::string(90, 'f') + "-" + std::to_string(i) + ".bin");
            bytes += chosen.back().size() - 14 + 1;
        }
        ScriptedModalServices services;
        services.fileAnswers.push_back(chosen);
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            const Items items = ListItems(dialog);
            QCOMPARE(items.size(), chosen.size());
            QCOMPARE(items.front().path, chosen.front());
            QCOMPARE(items.back().path, chosen.back());
        });
    }

    void repeatedItemsKeepInsertionOrder() {
        ScriptedModalServices services;
        services.folderAnswers = {"/srv/a", "/srv/a"};
        services.fileAnswers = {Paths{"/srv/a"}, Paths{"/srv/x", "/srv/a"}};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_ADD_DIR);
            run.Click(IDC_BTN_ADD_FILE);
            QCOMPARE(ListItems(dialog), (Items{{"/srv/a", kDirectory},
                                               {"/srv/a", kFile},
                                               {"/srv/a", kDirectory},
                                               {"/srv/x", kFile},
                                               {"/srv/a", kFile}}));
        });
    }

    void deleteRemovesTheSelectedItemOnly() {
        ScriptedModalServices services;
        services.fileAnswers = {Paths{"/srv/a", "/srv/b", "/srv/c"}};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_DELETE);
            run.Click(IDC_BTN_DELETE);
            QCOMPARE(services.MessageTexts(), (std::vector<std::string>{"请选择删除项!", "请选择删除项!"}));
            QCOMPARE(ListItems(dialog).size(), std::size_t{3});

            run.Select(1);
            QCOMPARE(dialog.m_sourceList.GetCurSel(), 1);
            run.Click(IDC_BTN_DELETE);
            QCOMPARE(ListItems(dialog), (Items{{"/srv/a", kFile}, {"/srv/c", kFile}}));
            QCOMPARE(dialog.m_sourceList.GetCurSel(), LB_ERR);
            run.Click(IDC_BTN_DELETE);  // nothing selected after a delete
            QCOMPARE(services.messageBoxes.size(), std::size_t{3});
            QCOMPARE(ListItems(dialog).size(), std::size_t{2});
        });
        // The application box: warning icon, caption the application's name.
        for (const auto& shown : services.messageBoxes) {
            QCOMPARE(shown.request.type, MB_OK | MB_ICONEXCLAMATION);
            QCOMPARE(shown.request.caption, AfxGetAppName());
        }
    }

    void clearEmptiesTheList() {
        ScriptedModalServices services;
        services.folderAnswers = {"/srv/a"};
        services.fileAnswers = {Paths{"/srv/b"}};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_CLEAR);  // on an empty list too
            QCOMPARE(dialog.m_sourceList.GetCount(), 0);
            run.Click(IDC_BTN_ADD_DIR);
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_CLEAR);
            QCOMPARE(dialog.m_sourceList.GetCount(), 0);
            run.Click(IDC_BTN_DELETE);
        });
        QCOMPARE(services.MessageTexts(), std::vector<std::string>{"请选择删除项!"});
    }

    void browseSetsTheImagePath_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<bool>("warned");
        QTest::newRow("folder") << Answer("/srv/out") << "/srv/out/UserApp.bin" << false;
        // No trailing separator is removed here.
        QTest::newRow("root") << Answer("/") << "//UserApp.bin" << false;
        QTest::newRow("cancelled") << Answer() << "/before/UserApp.bin" << true;
        QTest::newRow("path does not fit") << Answer("/" + std::string(MAX_PATH, 'p')) << "/before/UserApp.bin"
                                           << true;
    }
    void browseSetsTheImagePath() {
        QFETCH(Answer, answer);
        QFETCH(QString, imagePath);
        QFETCH(bool, warned);
        ScriptedModalServices services;
        services.folderAnswers = {"/before", answer};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            run.Click(IDC_BTN_BROWSE);
            QCOMPARE(run.EditText(IDC_EDIT_IMAGE_PATH), QStringLiteral("/before/UserApp.bin"));
            run.Click(IDC_BTN_BROWSE);
            QCOMPARE(run.EditText(IDC_EDIT_IMAGE_PATH), imagePath);
            QCOMPARE(QString::fromStdString(dialog.m_imagePath), imagePath);
        });
        const FolderPickerRequest& request = services.folderRequests.at(1).request;
        QCOMPARE(request.title, "请选择包的目录：");
        QVERIFY(!request.fileSystemOnly);
        QCOMPARE(request.initialSelection, "");
        QCOMPARE(services.MessageTexts(),
                 warned ? std::vector<std::string>{"无效的目录，请重新选择"} : std::vector<std::string>{});
    }
};

int RunMainDialogCommandsTest(int argc, char* argv[]) {
    MainDialogCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_dialog_commands_test.moc"
