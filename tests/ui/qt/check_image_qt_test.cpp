// What the Qt backend builds for the check window and the window menu that
// opens it, and their renderings.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_layer/qt/qt_widgets.h"
#include "generate/generate_image.h"
#include "main_dialog_fixture.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

QDialog& DialogOf(HWND window) {
    return *qobject_cast<QDialog*>(WidgetOf(window));
}

std::string SoundImage(const TempFolder& temp) {
    GenerateRequest request;
    // A folder name long enough that the image's line is wider than the window.
    request.imagePath = temp.MakeFolder("发布/" + std::string(120, 'v')) + "/UserApp.bin";
    request.versionText = "1.0.0.1";
    request.versionNumbers = {1, 0, 0, 1};
    request.entries = {{temp.WriteFile("src/配置.cfg", "config=1\n"), "配置.cfg", SourceKind::File},
                       {temp.WriteFile("src/内核.bin", std::string(40000, 'k')), "boot/内核.bin", SourceKind::File}};
    request.jobs = 1;
    EXPECT_TRUE(GenerateImage(request).ok());
    return request.imagePath;
}

// The check window: fixed size, a list to read with a vertical scroll bar,
// and "关闭"; saved as `picture` in the build folder.
void LookAtCheckWindow(const std::string& image, const char* picture) {
    ScriptedModalServices services;
    services.dialogScripts.push_back([&](HWND handle) {
        QDialog& window = DialogOf(handle);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("检查镜像"));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());  // fixed size
        auto* list = qobject_cast<QListWidget*>(WidgetOf(backend::DialogItem(handle, IDC_LIST_CHECK)));
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->count(), 20);
        EXPECT_NE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Whole lines, never elided: the list scrolls sideways to the end of the widest.
        EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        }
        QApplication::processEvents();
        EXPECT_GT(widest, list->viewport()->width());
        EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
        EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), widest);
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_FALSE(list->item(i)->flags().testFlag(Qt::ItemIsEditable)) << i;  // to read, not to edit
        }
        const QString file = QDir(ZANDREL_RENDER_DIR).filePath(QString::fromLatin1(picture));
        EXPECT_TRUE(window.grab().toImage().save(file));
        std::printf("check window rendered to %s\n", qPrintable(file));
        test_backend::PressKey(handle, VK_ESCAPE);
    });
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND handle) {
        EXPECT_TRUE(dialog.CheckImage(image));
        // The main dialog's list keeps its own: no sideways scrolling, long names elided.
        auto* sources = qobject_cast<QListWidget*>(WidgetOf(backend::DialogItem(handle, IDC_LIST_SOURCES)));
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(sources->textElideMode(), Qt::ElideRight);
    });
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{2});
}

TEST(CheckImageRenderTest, SoundImage) {
    TempFolder temp;
    LookAtCheckWindow(SoundImage(temp), "check_image_sound.png");
}

TEST(CheckImageRenderTest, DamagedImage) {
    TempFolder temp;
    std::string bytes = ReadBytes(SoundImage(temp));
    bytes[300] = static_cast<char>(bytes[300] ^ 0x01);  // a payload byte: the data CRC fails
    LookAtCheckWindow(temp.WriteFile("发布/" + std::string(120, 'v') + "/damaged.bin", bytes),
                      "check_image_damaged.png");
}

// The window menu as the right click pops it up: the release list's
// entries, "检查镜像…", then About.
TEST(CheckImageRenderTest, WindowMenu) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    QStringList texts;
    run.Run([&](CZandrelDlg& dialog, HWND handle) {
        const std::vector<MenuItem> items = dialog.GetSystemMenu(false)->Items();
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            timer.stop();
            seen = true;
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) texts << action->text();
            }
            const QString file = QDir(ZANDREL_RENDER_DIR).filePath(QStringLiteral("window_menu.png"));
            EXPECT_TRUE(menu->grab().toImage().save(file));
            std::printf("window menu rendered to %s\n", qPrintable(file));
            menu->close();
        });
        timer.start();
        const QPoint at = DialogOf(handle).mapToGlobal(QPoint(20, 20));
        EXPECT_EQ(BackendModalServices().TrackMenu(handle, items, POINT{at.x(), at.y()}), std::nullopt);
        timer.stop();
        EXPECT_TRUE(seen);
    });
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.mid(texts.size() - 4),
              (QStringList{QStringLiteral("打开列表…"), QStringLiteral("保存列表…"), QStringLiteral("检查镜像…"),
                           QStringLiteral("关于 Zandrel(&A)...")}));
}

}  // namespace

}  // namespace zandrel
