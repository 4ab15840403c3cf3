// What the Qt backend builds and paints for the application's dialogs:
// widgets, window flags, icons and renderings.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialog_layer/paint.h"
#include "dialog_layer/qt/qt_dialog_font.h"
#include "dialog_layer/qt/qt_icon.h"
#include "dialog_layer/qt/qt_widgets.h"
#include "main_dialog_fixture.h"
#include "res/zandrel_resources.h"
#include "ui/minimized_icon.h"

namespace zandrel {

namespace {

// Apart from the icon test, the tests here open the main dialog through MainDialogRun, with
// ScriptedModalServices standing in for the operator's answers, and make their checks in a
// callback that receives the dialog and its HWND. DialogOf turns such a handle into the QDialog
// behind it, so the checks read Qt's own state; the handle must belong to a QDialog, because the
// cast is dereferenced at once. Expected texts and control rectangles come from the dialog
// templates, converted to pixels with the font in use. Scripts and answers have to be in the
// services object before the step that opens the box they are for.
QDialog& DialogOf(HWND window) {
    return *qobject_cast<QDialog*>(WidgetOf(window));
}

// The rendering of the dialog's own painting, without its controls.
QImage PaintWithoutControls(QDialog& window) {
    // Direct children are enough, since hiding a widget hides what is inside it. Nothing shows
    // them again, so the dialog stays without controls after the first call.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
    }
    return window.grab().toImage();
}

TEST(AppStartupQtTest, IconResourceLoads) {
    const HICON icon = theApp.LoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    const QIcon qtIcon = IconOfHandle(icon);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // QIcon scales a picture down but never up, so a size without a picture of its own or a
        // larger one fails here.
        EXPECT_EQ(qtIcon.pixmap(size, size).size(), QSize(size, size)) << size;
    }
    // The loop alone would accept a missing 24 pixel picture, scaled down from a larger one; the
    // count shows that there are seven separate sizes.
    EXPECT_EQ(qtIcon.availableSizes().size(), 7);
}

TEST(MainDialogQtTest, BuiltWidgets) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    const DialogTemplate dialogTemplate = MainDialogTemplate();
    run.Run([&](CZandrelDlg&, HWND handle) {
        QDialog& window = DialogOf(handle);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("镜像工具"));
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_GT(window.maximumSize().width(), window.width());  // resizable frame

        // Dialog units depend on the font, so the expected pixel sizes are worked out from the
        // window's font instead of being fixed numbers.
        const DialogBaseUnits units = BaseUnitsOfFont(window.font());
        EXPECT_TRUE(units.baseX > 0 && units.baseY > 0);
        EXPECT_EQ(window.size(), QSize(DialogUnitsToPixelsX(320, units), DialogUnitsToPixelsY(251, units)));

        const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Children come in creation order, which must be template order: children[i] is compared
        // with controls[i], and the fixed indices further down rely on it. A wrong count ends the
        // callback here, before any index is used.
        ASSERT_EQ(children.size(), 12);
        for (int i = 0; i < children.size(); ++i) {
            const ControlTemplate& control = dialogTemplate.controls[i];
            SCOPED_TRACE(control.identifier);
            QWidget* widget = children[i];
            EXPECT_EQ(widget->property("controlId").toInt(), control.id);
            EXPECT_EQ(WidgetText(widget).toStdString(), control.text);
            EXPECT_EQ(widget->geometry(), ToQRect(MapDialogRect(control.rect, units)));
        }
        EXPECT_NE(qobject_cast<QGroupBox*>(children[2]), nullptr);
        EXPECT_NE(qobject_cast<QListWidget*>(children[3]), nullptr);
        EXPECT_NE(qobject_cast<QLabel*>(children[7]), nullptr);

        // The default push button is "添加目录" while the focus is not on a
        // push button (a focused push button is the default one), and there
        // is no OK or Cancel button.
        EXPECT_EQ(QApplication::focusWidget(), children[0]);
        children[9]->setFocus();
        QList<QPushButton*> defaults;
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                defaults << button;
            }
            EXPECT_TRUE(button->text() != "OK" && button->text() != "Cancel" && button->text() != "确定");
        }
        // Exactly one default must be left before first() is read.
        ASSERT_EQ(defaults.size(), 1);
        EXPECT_EQ(defaults.first()->objectName(), QStringLiteral("IDC_BTN_ADD_DIR"));

        auto* list = qobject_cast<QListWidget*>(children[3]);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // Tab order is template order; the focus starts on "添加文件".
        QStringList order;
        // Walks Qt's focus chain from the first button. The inner loop passes over widgets that
        // take no focus, such as labels, and over inner parts of a control, whose parent is not
        // the dialog. The chain is a ring, so the step after the ninth stop simply wraps round.
        QWidget* widget = children[0];
        for (int i = 0; i < 9; ++i) {
            order << widget->objectName();
            do {
                widget = widget->nextInFocusChain();
            } while (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != &window);
        }
        EXPECT_EQ(order, (QStringList{"IDC_BTN_ADD_FILE", "IDC_BTN_DELETE", "IDC_LIST_SOURCES", "IDC_BTN_GENERATE",
                                      "IDC_EDIT_IMAGE_PATH", "IDC_BTN_BROWSE", "IDC_EDIT_VERSION", "IDC_BTN_ADD_DIR",
                                      "IDC_BTN_CLEAR"}));

        // Resizing moves no control.
        const QRect generate = children[4]->geometry();
        // Growing the window in both directions would shift a control that a layout manages or
        // that is tied to the right or bottom edge.
        window.resize(window.width() + 200, window.height() + 100);
        EXPECT_EQ(children[4]->geometry(), generate);
    });
}

TEST(MainDialogQtTest, WindowIconIsSet) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND handle) { EXPECT_FALSE(DialogOf(handle).windowIcon().isNull()); });
}

// The parameter is the way the box is dismissed: true for Escape, false for a click on its button.
class AboutBoxWidgetsTest : public testing::TestWithParam<bool> {};

TEST_P(AboutBoxWidgetsTest, AboutBoxAsWidgets) {
    const bool escape = GetParam();
    ScriptedModalServices services;
    const DialogTemplate about = AboutBoxTemplate();
    MainDialogRun run(services);
    // Queued before run.Run, because the box opens only when the callback below sends the command;
    // this script then checks the box and dismisses it.
    services.dialogScripts.push_back([&](HWND handle) {
        QDialog& window = DialogOf(handle);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("关于 Zandrel"));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());  // modal frame: not resizable
        const DialogBaseUnits units = BaseUnitsOfFont(window.font());
        const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(children.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(children[i]->geometry(), ToQRect(MapDialogRect(about.controls[i].rect, units)));
            EXPECT_EQ(WidgetText(children[i]).toStdString(), about.controls[i].text);
        }
        EXPECT_FALSE(qobject_cast<QLabel*>(children[0])->pixmap().isNull());
        EXPECT_EQ(window.focusWidget(), children[3]);
        if (escape) {
            test_backend::PressKey(handle, VK_ESCAPE);
        } else {
            test_backend::Click(HandleOf(children[3]));
        }
        EXPECT_FALSE(window.isVisible());
        // The box is already hidden, but grab() paints the widget itself and does not need it on
        // the screen. Only one of the two cases writes the file.
        if (!escape) {
            EXPECT_TRUE(window.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath("about_box.png")));
        }
    });
    run.Run([&](CZandrelDlg& dialog, HWND handle) {
        // The box is modal, so this returns once the script has dismissed it, and the next check
        // sees the main dialog afterwards.
        dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_TRUE(DialogOf(handle).isVisible());  // the main dialog goes on
    });
    // The main dialog counts as one, so two means that the about box ran exactly once.
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{2});
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxWidgetsTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "escape" : "OK");
});

TEST(SystemMenuQtTest, PaintsItsIconOnlyWhenMinimized) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND handle) {
        QDialog& window = DialogOf(handle);
        const QImage normal = PaintWithoutControls(window);
        const QRgb background = normal.pixel(0, 0);
        // The grid steps by 7 pixels, so a solid patch at least 7 pixels wide and high cannot fall
        // between the samples.
        for (int y = 0; y < normal.height(); y += 7) {
            for (int x = 0; x < normal.width(); x += 7) {
                ASSERT_EQ(normal.pixel(x, y), background) << x << "," << y;
            }
        }

        window.setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(dialog.IsIconic());
        const QImage minimized = PaintWithoutControls(window);
        const int size = GetSystemMetrics(SM_CXICON);
        const IconPosition at = MinimizedIconPosition(size, size, CRect{0, 0, window.width(), window.height()});
        int iconPixels = 0;
        // Every pixel is compared this time: whatever differs from the normal background has to
        // lie inside the icon's square.
        for (int y = 0; y < minimized.height(); ++y) {
            for (int x = 0; x < minimized.width(); ++x) {
                if (minimized.pixel(x, y) != background) {
                    ASSERT_TRUE(QRect(at.x, at.y, size, size).contains(x, y)) << x << "," << y;
                    ++iconPixels;
                }
            }
        }
        // An empty painting would pass the check above, so a minimum is needed too: for a size of
        // 32, more than 256 of the 1024 pixels must differ. The rest may be transparent.
        EXPECT_GT(iconPixels, size * size / 4);
        window.setWindowState(Qt::WindowNoState);
    });
}

// Renders the main dialog to a PNG file under the build tree, for a person to look at.
TEST(RenderTest, MainDialog) {
    ScriptedModalServices services;
    // The folder answers are in the order of the clicks below, first for IDC_BTN_ADD_DIR and then
    // for IDC_BTN_BROWSE; the single file answer holds two paths.
    services.folderAnswers = {"/srv/固件/应用程序", "/srv/输出"};
    services.fileAnswers = {std::vector<std::string>{"/srv/固件/配置.cfg", "/srv/固件/内核.bin"}};
    MainDialogRun run(services);
    QImage image;
    run.Run([&](CZandrelDlg&, HWND handle) {
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_BROWSE);
        run.Type(IDC_EDIT_VERSION, "1.0.0.1");
        // Grabbed while the dialog is still running; the QImage keeps its own pixels, so it can be
        // saved after the run has ended.
        image = DialogOf(handle).grab().toImage();
    });
    const QString file = QDir(ZANDREL_RENDER_DIR).filePath("main_dialog.png");
    EXPECT_TRUE(image.save(file));
    EXPECT_FALSE(image.isNull());
    std::printf("main dialog rendered to %s\n", qPrintable(file));
}

}  // namespace

}  // namespace zandrel
