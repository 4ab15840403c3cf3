#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "main_dialog_fixture.h"
#include "platform/qt/qt_dialog_font.h"
#include "platform/qt/qt_widgets.h"
#include "platform/paint.h"
#include "platform/window_styles.h"
#include "res/zandrel_resources.h"
#include "ui/minimized_icon.h"

Q_DECLARE_METATYPE(ControlClass)

namespace {

void RightClickBackground(QDialog& window) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), window.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&window, &event);
}

// The rendering of the dialog's own painting, without its controls.
QImage PaintWithoutControls(QDialog& window) {
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
    }
    return window.grab().toImage();
}

}  // namespace

class SystemMenuTest : public QObject {
    Q_OBJECT

private slots:
    void aboutEntryAppendedAtInitialisation() {
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog& window) {
            CMenu* menu = dialog.GetSystemMenu(false);
            QVERIFY(menu != nullptr);
            const std::vector<MenuItem>& items = menu->Items();
            QCOMPARE(items.size(), std::size_t{3});
            QCOMPARE(items[1].flags, MF_SEPARATOR);
            QCOMPARE(items[2].flags, MF_STRING);
            QCOMPARE(items[2].id, UINT{IDM_ABOUTBOX});
            QCOMPARE(items[2].text, "关于 Zandrel(&A)...");

            // Both icons are the application icon, and so is the drag icon.
            const HICON icon = theApp.LoadIcon(IDR_MAINFRAME);
            QCOMPARE(dialog.GetIcon(true), icon);
            QCOMPARE(dialog.GetIcon(false), icon);
            QVERIFY(!window.windowIcon().isNull());
            QCOMPARE(reinterpret_cast<HICON>(dialog.SendMessage(WM_QUERYDRAGICON)), icon);
        });
    }

    void noAboutEntryWithoutItsText() {
        ResourceTable withoutText = ZandrelResources();
        withoutText.strings[IDS_ABOUTBOX] = "";
        AfxSetResourceTable(&withoutText);
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog&) {
            const std::vector<MenuItem>& items = dialog.GetSystemMenu(false)->Items();
            QCOMPARE(items.size(), std::size_t{1});  // neither separator nor entry
            QCOMPARE(items[0].id, SC_CLOSE);
            QCOMPARE(dialog.GetIcon(true), theApp.LoadIcon(IDR_MAINFRAME));  // icons set in any case
        });
        AfxSetResourceTable(&ZandrelResources());
    }

    void windowMenuCommands_data() {
        QTest::addColumn<uint>("command");
        QTest::addColumn<bool>("aboutOpened");
        QTest::addColumn<bool>("dialogEnded");
        QTest::newRow("0x0010") << 0x0010u << true << false;
        QTest::newRow("0x001F") << 0x001Fu << true << false;
        QTest::newRow("0x0020") << 0x0020u << false << false;
        QTest::newRow("0x0000") << 0x0000u << false << false;
        QTest::newRow("close") << uint{SC_CLOSE} << false << true;
    }
    void windowMenuCommands() {
        QFETCH(uint, command);
        QFETCH(bool, aboutOpened);
        QFETCH(bool, dialogEnded);
        ScriptedModalServices services;
        services.menuAnswers.push_back(command);
        MainDialogRun run(services);
        QWidget* mainWindow = nullptr;
        const INT_PTR result = run.Run([&](CZandrelDlg&, QDialog& window) {
            mainWindow = &window;
            RightClickBackground(window);
            QCOMPARE(window.isVisible(), !dialogEnded);
        });
        QCOMPARE(services.dialogsRun.size(), std::size_t{aboutOpened ? 2u : 1u});
        if (aboutOpened) {
            QCOMPARE(services.dialogsRun[1].caption, "关于 Zandrel");
            QCOMPARE(services.dialogsRun[1].owner, HandleOf(mainWindow));
        }
        QCOMPARE(result, INT_PTR{IDCANCEL});
    }

    void aboutBoxAsData_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<uint>("style");
        QTest::newRow("icon") << 0 << -1 << "" << QRect(14, 14, 21, 20) << uint{SS_ICON};
        QTest::newRow("name and version") << 1 << -1 << "Zandrel，1.0 版" << QRect(42, 14, 114, 8)
                                          << uint{SS_LEFT | SS_NOPREFIX | WS_GROUP};
        QTest::newRow("second line") << 2 << -1 << "固件升级镜像打包工具" << QRect(42, 26, 114, 8)
                                     << uint{SS_LEFT | WS_GROUP};
        QTest::newRow("OK") << 3 << IDOK << "确定" << QRect(113, 41, 50, 14)
                            << uint{BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP};
    }
    void aboutBoxAsData() {
        QFETCH(int, order);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QFETCH(uint, style);
        const DialogTemplate about = AboutBoxTemplate();
        QCOMPARE(about.id, UINT{IDD_ABOUTBOX});
        QCOMPARE(about.caption, "关于 Zandrel");
        QCOMPARE(about.width, 170);
        QCOMPARE(about.height, 62);
        QCOMPARE(about.font.typeface, "MS Shell Dlg");
        QCOMPARE(about.font.pointSize, 9);
        QCOMPARE(about.style, DWORD{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT});
        QCOMPARE(about.controls.size(), std::size_t{4});
        const ControlTemplate& control = about.controls.at(order);
        QCOMPARE(control.id, id);
        QCOMPARE(QString::fromStdString(control.text), text);
        QCOMPARE(QRect(control.rect.x, control.rect.y, control.rect.width, control.rect.height), rect);
        QCOMPARE(uint{control.style}, style);
        QCOMPARE(control.iconResource, order == 0 ? UINT{IDR_MAINFRAME} : UINT{0});
    }

    void aboutBoxAsWidgets_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << false;
        QTest::newRow("escape") << true;
    }
    void aboutBoxAsWidgets() {
        QFETCH(bool, escape);
        ScriptedModalServices services;
        const DialogTemplate about = AboutBoxTemplate();
        MainDialogRun run(services);
        services.dialogScripts.push_back([&](QDialog& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("关于 Zandrel"));
            QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
            QCOMPARE(window.minimumSize(), window.maximumSize());  // modal frame: not resizable
            const DialogBaseUnits units = BaseUnitsOfFont(window.font());
            const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(children.size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(children[i]->geometry(), ToQRect(MapDialogRect(about.controls[i].rect, units)));
                QCOMPARE(WidgetText(children[i]).toStdString(), about.controls[i].text);
            }
            QVERIFY(!qobject_cast<QLabel*>(children[0])->pixmap().isNull());
            QCOMPARE(window.focusWidget(), children[3]);
            if (escape) {
                QTest::keyClick(&window, Qt::Key_Escape);
            } else {
                QTest::mouseClick(children[3], Qt::LeftButton);
            }
            QVERIFY(!window.isVisible());
            if (!escape) {
                QVERIFY(window.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath("about_box.png")));
            }
        });
        run.Run([&](CZandrelDlg& dialog, QDialog& window) {
            dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
            QVERIFY(window.isVisible());  // the main dialog goes on
        });
        QCOMPARE(services.dialogsRun.size(), std::size_t{2});
    }

    void minimizedIconPosition_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // Truncation toward zero: floor division would give y = -16.
        QTest::newRow("100 x 0") << 100 << 0 << 34 << -15;
        QTest::newRow("icon size") << 32 << 32 << 0 << 0;
        QTest::newRow("odd remainder") << 33 << 34 << 1 << 1;
        QTest::newRow("smaller than the icon") << 10 << 1 << -10 << -15;
        QTest::newRow("dialog") << 480 << 408 << 224 << 188;
    }
    void minimizedIconPosition() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(MinimizedIconPosition(32, 32, CRect{0, 0, width, height}), (IconPosition{x, y}));
        QCOMPARE(MinimizedIconPosition(32, 32, CRect{10, 20, 10 + width, 20 + height}), (IconPosition{x, y}));
    }

    void paintsItsIconOnlyWhenMinimized() {
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, QDialog& window) {
            const QImage normal = PaintWithoutControls(window);
            const QRgb background = normal.pixel(0, 0);
            for (int y = 0; y < normal.height(); y += 7) {
                for (int x = 0; x < normal.width(); x += 7) {
                    QCOMPARE(normal.pixel(x, y), background);
                }
            }

            window.setWindowState(Qt::WindowMinimized);
            QVERIFY(dialog.IsIconic());
            const QImage minimized = PaintWithoutControls(window);
            const int size = GetSystemMetrics(SM_CXICON);
            const IconPosition at = MinimizedIconPosition(size, size, CRect{0, 0, window.width(), window.height()});
            int iconPixels = 0;
            for (int y = 0; y < minimized.height(); ++y) {
                for (int x = 0; x < minimized.width(); ++x) {
                    if (minimized.pixel(x, y) != background) {
                        QVERIFY(QRect(at.x, at.y, size, size).contains(x, y));
                        ++iconPixels;
                    }
                }
            }
            QVERIFY(iconPixels > size * size / 4);
            window.setWindowState(Qt::WindowNoState);
        });
    }
};

int RunSystemMenuTest(int argc, char* argv[]) {
    SystemMenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "system_menu_test.moc"
