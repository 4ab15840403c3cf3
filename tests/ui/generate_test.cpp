#include <filesystem>
#include <fstream>
#include <sstream>

#include <QTemporaryDir>
#include <QTest>

#include "generate/image_output.h"
#include "reader/image_reader.h"
#include "main_dialog_fixture.h"
#include "payload_contents.h"

namespace fs = std::filesystem;
using Contents = std::vector<std::pair<std::string, std::string>>;
using Numbers = std::vector<std::int32_t>;
Q_DECLARE_METATYPE(Numbers)

namespace {

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.push_back(entry.path().lexically_relative(root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

class GenerateTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    fs::path m_root;
    fs::path m_out;

    // Sets path and version, then presses "生成镜像".
    void Generate(MainDialogRun& run, const fs::path& image, const QString& version) {
        run.Type(IDC_EDIT_IMAGE_PATH, QString::fromStdString(image.string()));
        run.Type(IDC_EDIT_VERSION, version);
        run.Click(IDC_BTN_GENERATE);
    }

private slots:
    void init() {
        QVERIFY(m_temp.isValid());
        m_root = fs::path(m_temp.path().toStdString()) / "case";
        fs::remove_all(m_root);
        m_out = m_root / "out";
        fs::create_directories(m_out);
        WriteFile(m_root / "src" / "readme.txt", "readme\n");
        WriteFile(m_root / "src" / "pkg" / "app.cfg", "config=1\n");
        WriteFile(m_root / "src" / "pkg" / "lib" / "core.dat", std::string(10000, '\x5a'));
        WriteFile(m_root / "src" / "pkg" / "main.dat", "main");
    }

    void emptyPathOnlyWarns() {
        ScriptedModalServices services;
        services.fileAnswers = {std::vector<std::string>{(m_root / "src" / "readme.txt").string()}};
        MainDialogRun run(services);
        QWidget* mainWindow = nullptr;
        run.Run([&](CZandrelDlg&, QDialog& window) {
            mainWindow = &window;
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_GENERATE);
            QCOMPARE(FilesBelow(m_out), std::vector<std::string>{});
            Generate(run, m_out / "UserApp.bin", "1.0.0.1");  // a second click with a path generates
        });
        QCOMPARE(services.messageBoxes.size(), std::size_t{2});
        const MessageBoxRequest& warning = services.messageBoxes[0].request;
        QCOMPARE(warning.text, "镜像生成路径不能为空!");
        QCOMPARE(warning.caption, "Zandrel");
        QCOMPARE(warning.type, MB_OK);
        QCOMPARE(services.messageBoxes[0].owner, HandleOf(mainWindow));
        QCOMPARE(services.messageBoxes[1].request.text, "生成镜像成功！");
        QCOMPARE(FilesBelow(m_out), std::vector<std::string>{"UserApp.bin"});
    }

    void emptyListMakesAnImageWithTheVersionOnly() {
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, QDialog&) { Generate(run, m_out / "UserApp.bin", "1.0.0.1"); });
        QCOMPARE(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
        QCOMPARE(PayloadContents(ReadFile(m_out / "UserApp.bin")), (Contents{{"./user_ver", "1.0.0.1"}}));
        QCOMPARE(FilesBelow(m_out), std::vector<std::string>{"UserApp.bin"});  // no temporary file left
    }

    void foldersAndFilesFromThePickers() {
        ScriptedModalServices services;
        services.fileAnswers = {std::vector<std::string>{(m_root / "src" / "readme.txt").string()}};
        services.folderAnswers = {(m_root / "src" / "pkg").string() + "/", m_out.string()};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_ADD_DIR);
            run.Click(IDC_BTN_BROWSE);
            run.Type(IDC_EDIT_VERSION, "1.2.3.4");
            run.Click(IDC_BTN_GENERATE);
        });
        QCOMPARE(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
        const fs::path image = m_out / "UserApp.bin";

        ImageReport report;
        QVERIFY(InspectImageFile(image.string(), report).ok());
        QVERIFY(report.sound());
        QCOMPARE(Numbers(report.version, report.version + 4), (Numbers{1, 2, 3, 4}));
        QCOMPARE(report.payload.versionText, "1.2.3.4");

        // The file item first, then the folder's files below its own name,
        // in the walk's order.
        Contents contents = PayloadContents(ReadFile(image));
        QCOMPARE(contents.size(), std::size_t{5});
        QCOMPARE(contents[0], (std::pair<std::string, std::string>{"./user_ver", "1.2.3.4"}));
        QCOMPARE(contents[1], (std::pair<std::string, std::string>{"readme.txt", "readme\n"}));
        std::sort(contents.begin() + 2, contents.end());
        QCOMPARE(Contents(contents.begin() + 2, contents.end()),
                 (Contents{{"pkg/app.cfg", "config=1\n"},
                           {"pkg/lib/core.dat", std::string(10000, '\x5a')},
                           {"pkg/main.dat", "main"}}));
    }

    void versionNumbersInTheHeader_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Numbers>("numbers");
        QTest::newRow("1.2.3.4") << "1.2.3.4" << Numbers{1, 2, 3, 4};
        QTest::newRow("1.2.3") << "1.2.3" << Numbers{0, 0, 0, 0};
        QTest::newRow("empty") << "" << Numbers{0, 0, 0, 0};
        QTest::newRow("signs and suffix") << " 7.+8.-9.10rc" << Numbers{7, 8, -9, 10};
    }
    void versionNumbersInTheHeader() {
        QFETCH(QString, version);
        QFETCH(Numbers, numbers);
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            Generate(run, m_out / "UserApp.bin", version);
            // Four parts give four numbers; otherwise nothing, not what was there before.
            Numbers parsed{99};
            const bool fourParts = numbers != Numbers({0, 0, 0, 0});
            QCOMPARE(dialog.ParseVersion(parsed), fourParts);
            QCOMPARE(parsed, fourParts ? numbers : Numbers{});
        });
        QCOMPARE(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
        ImageReport report;
        QVERIFY(InspectImageFile((m_out / "UserApp.bin").string(), report).ok());
        QVERIFY(report.sound());
        QCOMPARE(Numbers(report.version, report.version + 4), numbers);
        QCOMPARE(QString::fromStdString(report.payload.versionText), version);  // stored as typed
    }

    void failureIsReportedWithItsReason_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("named");  // what the reason names
        QTest::newRow("dangling link") << "dangling link" << "gone.bin";
        QTest::newRow("file removed after it was added") << "file removed" << "readme.txt";
        QTest::newRow("folder removed after it was added") << "folder removed" << "pkg";
        QTest::newRow("another run holds the image path") << "image held" << "another run is writing";
    }
    void failureIsReportedWithItsReason() {
        QFETCH(QString, situation);
        QFETCH(QString, named);
        const fs::path image = m_out / "UserApp.bin";
        WriteFile(image, "the image that stood here before");
        const fs::path dangling = m_root / "src" / "gone.bin";
        fs::create_symlink(m_root / "src" / "missing-target", dangling);

        ScriptedModalServices services;
        services.fileAnswers = {std::vector<std::string>{
            (situation == "dangling link" ? dangling : m_root / "src" / "readme.txt").string()}};
        services.folderAnswers = {(m_root / "src" / "pkg").string()};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, QDialog&) {
            run.Click(IDC_BTN_ADD_FILE);
            run.Click(IDC_BTN_ADD_DIR);
            if (situation == "file removed") {
                fs::remove(m_root / "src" / "readme.txt");
            } else if (situation == "folder removed") {
                fs::remove_all(m_root / "src" / "pkg");
            }
            ImageOutput otherRun;
            if (situation == "image held") {
                QVERIFY(otherRun.Begin(image.string()).ok());
            }
            Generate(run, image, "1.0.0.1");
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        });
        QCOMPARE(services.messageBoxes.size(), std::size_t{1});
        const MessageBoxRequest& box = services.messageBoxes[0].request;
        QCOMPARE(box.text, "生成镜像失败!");
        QVERIFY2(QString::fromStdString(box.detail).contains(named), box.detail.c_str());
        QCOMPARE(box.type, MB_OK | MB_ICONEXCLAMATION);
        QCOMPARE(box.caption, AfxGetAppName());
        QVERIFY(!services.messageBoxes[0].busyCursor);
        QCOMPARE(ReadFile(image), "the image that stood here before");
        QCOMPARE(FilesBelow(m_out), std::vector<std::string>{"UserApp.bin"});  // no temporary file
    }

    void cleanup() { fs::remove_all(m_root); }
};

int RunGenerateTest(int argc, char* argv[]) {
    GenerateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "generate_test.moc"
