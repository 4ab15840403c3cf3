// What the Win32 backend builds for the check window and the window menu
// that opens it, as the system itself reports them, and their pictures.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_layer/window_styles.h"
#include "generate/generate_image.h"
#include "main_dialog_fixture.h"
#include "native_probe.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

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

// The check window: a fixed modal frame owned by the main dialog, the
// system's list box with a vertical scroll bar, "关闭" as the default
// button; its picture saved as `picture` in the build folder.
void LookAtCheckWindow(const std::string& image, const std::string& picture) {
    ScriptedModalServices services;
    HWND mainWindow = nullptr;
    services.dialogScripts.push_back([&](HWND window) {
        EXPECT_EQ(WindowText(window), "检查镜像");
        const std::uint32_t style = native_probe::Style(window);
        EXPECT_EQ(style & WS_THICKFRAME, 0u);
        EXPECT_EQ(style & WS_SYSMENU, WS_SYSMENU);
        const HWND list = native_probe::Item(window, IDC_LIST_CHECK);
        EXPECT_EQ(native_probe::ClassName(list), "ListBox");
        EXPECT_EQ(native_probe::Style(list) & WS_VSCROLL, WS_VSCROLL);
        // The list scrolls sideways to the end of its widest line, which is wider than the list.
        EXPECT_EQ(native_probe::Style(list) & WS_HSCROLL, WS_HSCROLL);
        const std::vector<int> widths = native_probe::ListItemWidths(list);
        ASSERT_FALSE(widths.empty());
        const int widest = *std::max_element(widths.begin(), widths.end());
        EXPECT_GT(widest, native_probe::ClientRect(list).right);
        EXPECT_GE(native_probe::ListHorizontalExtent(list), widest);
        EXPECT_EQ(native_probe::DefaultButton(window), IDOK);
        EXPECT_EQ(native_probe::ItemText(window, IDOK), "关闭");
        EXPECT_TRUE(native_probe::SavePaintedWindow(window, std::string(ZANDREL_RENDER_DIR "/") + picture));
        test_backend::PressKey(window, VK_ESCAPE);
        EXPECT_FALSE(IsWindowVisible(window));
    });
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        mainWindow = window;
        EXPECT_TRUE(dialog.CheckImage(image));
        // The main dialog's list keeps its own: no sideways scrolling.
        const HWND sources = native_probe::Item(window, IDC_LIST_SOURCES);
        EXPECT_EQ(native_probe::Style(sources) & WS_HSCROLL, 0u);
        EXPECT_EQ(native_probe::ListHorizontalExtent(sources), 0);
    });
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    EXPECT_EQ(services.dialogsRun[1].owner, mainWindow);
}

TEST(CheckImageWin32Test, SoundImage) {
    TempFolder temp;
    LookAtCheckWindow(SoundImage(temp), "check_image_sound_win32.png");
}

TEST(CheckImageWin32Test, DamagedImage) {
    TempFolder temp;
    std::string bytes = ReadBytes(SoundImage(temp));
    bytes[300] = static_cast<char>(bytes[300] ^ 0x01);  // a payload byte: the data CRC fails
    LookAtCheckWindow(temp.WriteFile("发布/" + std::string(120, 'v') + "/damaged.bin", bytes),
                      "check_image_damaged_win32.png");
}

// The system's window menu, popped up as Alt+Space pops it up.
TEST(CheckImageWin32Test, WindowMenuPicture) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        EXPECT_TRUE(native_probe::SaveWindowMenuPicture(window, ZANDREL_RENDER_DIR "/window_menu_win32.png"));
        EXPECT_TRUE(IsWindowVisible(window));
    });
}

}  // namespace

}  // namespace zandrel
