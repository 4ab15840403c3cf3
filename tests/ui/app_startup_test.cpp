#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include "main_dialog_fixture.h"
#include "platform/qt/qt_icon.h"
#include "platform/resources.h"
#include "res/zandrel_resources.h"

namespace {

// Every file below the folders where settings of any kind could go.
QStringList SettingsFiles() {
    QStringList files;
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
                          QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation}) {
        for (const QString& folder : QStandardPaths::standardLocations(location)) {
            QDir dir(folder);
            for (const QString& file : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                files << dir.filePath(file);
            }
        }
    }
    return files;
}

}  // namespace

class AppStartupTest : public QObject {
    Q_OBJECT

private slots:
    void oneGlobalApplicationObject() {
        QCOMPARE(AfxGetApp(), static_cast<CWinApp*>(&theApp));
        QCOMPARE(theApp.m_dwRestartManagerSupportFlags, DWORD{AFX_RESTART_MANAGER_SUPPORT_RESTART});
        // Named after the executable, as any copy of the program is.
        QCOMPARE(QString::fromStdString(AfxGetAppName()),
                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }

    void runsTheMainDialogAndEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("close box") << "close";
        QTest::newRow("window menu close") << "menu";
    }
    void runsTheMainDialogAndEnds() {
        QFETCH(QString, how);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        const QStringList settingsBefore = SettingsFiles();

        ScriptedModalServices services;
        services.menuAnswers.push_back(SC_CLOSE);
        bool mainDialogIsMainWindow = false;
        services.dialogScripts.push_back([&](QDialog& window) {
            mainDialogIsMainWindow = dynamic_cast<CZandrelDlg*>(AfxGetMainWnd()) != nullptr;
            if (how == "escape") {
                QTest::keyClick(&window, Qt::Key_Escape);
            } else if (how == "close") {
                window.close();
            } else {
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), window.mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(&window, &event);
            }
        });
        QVERIFY(!theApp.InitInstance());

        QCOMPARE(services.dialogsRun.size(), std::size_t{1});  // no other window
        QCOMPARE(services.dialogsRun[0].caption, "镜像工具");
        QVERIFY(mainDialogIsMainWindow);
        QCOMPARE(AfxGetMainWnd(), nullptr);
        QCOMPARE(theApp.RegistryKey(), "应用程序向导生成的本地应用程序");
        QCOMPARE(SettingsFiles(), settingsBefore);
        QVERIFY(QDir(home.path()).isEmpty());
    }

    void endsAlsoWhenTheDialogCannotBeBuilt() {
        ResourceTable withoutDialogs = ZandrelResources();
        withoutDialogs.dialogs.clear();
        AfxSetResourceTable(&withoutDialogs);
        ScriptedModalServices services;
        const bool result = theApp.InitInstance();
        AfxSetResourceTable(&ZandrelResources());
        QVERIFY(!result);
        QVERIFY(services.dialogsRun.empty());
        QVERIFY(services.messageBoxes.empty());
    }

    void versionInformation() {
        const VersionInfo& version = ZandrelResources().version;
        const std::vector<int> expected{ZANDREL_VERSION_MAJOR, ZANDREL_VERSION_MINOR, ZANDREL_VERSION_PATCH,
                                        ZANDREL_VERSION_TWEAK};
        QCOMPARE((std::vector<int>(version.fileVersion, version.fileVersion + 4)), expected);
        QCOMPARE((std::vector<int>(version.productVersion, version.productVersion + 4)), expected);
        QCOMPARE(version.strings.at("FileVersion"), ZANDREL_VERSION);
        QCOMPARE(version.strings.at("ProductVersion"), ZANDREL_VERSION);
        QCOMPARE(version.strings.at("FileDescription"), "Zandrel");
        QCOMPARE(version.language, UINT{0x0804});
        QCOMPARE(version.codePage, UINT{1200});
    }

    void iconResourceLoads() {
        const HICON icon = theApp.LoadIcon(IDR_MAINFRAME);
        QVERIFY(icon != nullptr);
        const QIcon qtIcon = IconOfHandle(icon);
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QCOMPARE(qtIcon.pixmap(size, size).size(), QSize(size, size));
        }
        QCOMPARE(qtIcon.availableSizes().size(), 7);
    }
};

int RunAppStartupTest(int argc, char* argv[]) {
    AppStartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_startup_test.moc"
