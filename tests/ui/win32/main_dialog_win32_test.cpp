// What the Win32 backend builds for the application: the system's dialog
// and controls, and the resources the executable carries, as the system
// itself reports them (native_probe.cpp).
#include <algorithm>

#include "base/version.h"
#include "dialog_layer/window_styles.h"
#include "main_dialog_fixture.h"
#include "native_probe.h"
#include "res/zandrel_resources.h"

namespace zandrel {

namespace {

// One of two accepted signs of a border on a control; the other is WS_BORDER in its plain style.
constexpr std::uint32_t kClientEdge = 0x00000200;  // WS_EX_CLIENTEDGE

// Position and size each in the system's dialog base units, as the system
// creates a template's controls.
native_probe::Rect PixelsOf(HWND dialog, const DialogRect& rect) {
    // Width and height travel in the right and bottom places, so they are scaled and rounded apart
    // from the position. At 7 pixels to 4 units, x = 1 and width = 2 become 2 and 4, a right edge
    // of 6; scaling the edge 3 directly would give 5.
    const native_probe::Rect pixels = native_probe::MapDialogUnits(dialog, {rect.x, rect.y, rect.width, rect.height});
    return native_probe::Rect{pixels.left, pixels.top, pixels.left + pixels.right, pixels.top + pixels.bottom};
}

// Counts from 0 in the order of the child windows, which is the template's order. Gives null when
// the dialog has fewer controls.
HWND ControlAtOrder(HWND dialog, int order) {
    HWND control = GetWindow(dialog, GW_CHILD);
    for (int i = 0; i < order && control != nullptr; ++i) {
        control = GetWindow(control, GW_HWNDNEXT);
    }
    return control;
}

const char* ClassNameOf(ControlClass controlClass) {
    switch (controlClass) {
        case ControlClass::Button:
            return "Button";
        case ControlClass::Edit:
            return "Edit";
        case ControlClass::ListBox:
            return "ListBox";
        // Static leaves the switch and shares the final return, so the function ends with a name
        // on every path.
        case ControlClass::Static:
            break;
    }
    return "Static";
}

// The same resources exist twice, in the executable's own resource section and in the C++ table,
// so a change to one must be made in the other.
TEST(ResourcesWin32Test, StringTableAndVersionAgreeWithTheResourceTable) {
    const ResourceTable& resources = ZandrelResources();
    EXPECT_EQ(native_probe::ResourceString(IDS_ABOUTBOX), resources.strings.at(IDS_ABOUTBOX));
    EXPECT_EQ(native_probe::ResourceString(IDS_CHECKIMAGE), resources.strings.at(IDS_CHECKIMAGE));
    EXPECT_TRUE(native_probe::IconResourceLoads(IDR_MAINFRAME));
    for (const auto& [name, value] : resources.version.strings) {
        EXPECT_EQ(native_probe::VersionString(name), value) << name;
    }
    // The loop above shows that the two sources agree; these two lines also tie them to fixed
    // expectations, which a mistake made in both would break.
    EXPECT_EQ(native_probe::VersionString("OriginalFilename"), "Zandrel.exe");
    EXPECT_EQ(native_probe::VersionString("FileVersion"), ZANDREL_VERSION);

    const native_probe::FixedVersion version = native_probe::VersionNumbers();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version.file[i], resources.version.fileVersion[i]) << i;
        EXPECT_EQ(version.product[i], resources.version.productVersion[i]) << i;
    }
    EXPECT_EQ(version.fileType, 1u);  // VFT_APP
    // One translation is expected: language 0x0804, simplified Chinese, in the high word and code
    // page 1200, Unicode, in the low word, together 0x080404B0.
    EXPECT_EQ(version.translations, (std::vector<std::uint32_t>{0x0804u << 16 | 1200u}));
}

TEST(MainDialogWin32Test, SystemDialogAsTheTemplateSays) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    const DialogTemplate dialogTemplate = MainDialogTemplate();
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        EXPECT_EQ(native_probe::ClassName(window), "#32770");  // the system's dialog class
        const std::uint32_t style = native_probe::Style(window);
        for (DWORD expected : {WS_POPUP, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME}) {
            EXPECT_EQ(style & expected, expected) << std::hex << expected;
        }
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
        EXPECT_EQ(native_probe::ExtendedStyle(window) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);  // a taskbar button
        EXPECT_EQ(native_probe::FontFace(window), "MS Shell Dlg");

        const native_probe::Rect client = native_probe::ClientRect(window);
        // The template's client size in dialog units. With the origin at 0, the mapped right and
        // bottom are the width and height in pixels, just as in the client rectangle.
        const native_probe::Rect expected = native_probe::MapDialogUnits(window, {0, 0, 320, 251});
        EXPECT_EQ(client.right, expected.right);
        EXPECT_EQ(client.bottom, expected.bottom);

        HWND control = GetWindow(window, GW_CHILD);
        // Children and template entries are compared in step. A missing child stops the test at
        // the null check; a surplus one shows up after the loop, where no sibling may be left.
        for (const ControlTemplate& controlTemplate : dialogTemplate.controls) {
            SCOPED_TRACE(controlTemplate.identifier);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(native_probe::ClassName(control), ClassNameOf(controlTemplate.controlClass));
            EXPECT_EQ(GetDlgCtrlID(control), controlTemplate.id);
            EXPECT_EQ(native_probe::ControlRect(control), PixelsOf(window, controlTemplate.rect));
            // The dialog manager moves the default look between push
            // buttons and may draw a border as a sunken edge; scroll bars
            // come and go with the content.
            const DWORD moved = controlTemplate.controlClass == ControlClass::Button ? BS_DEFPUSHBUTTON : 0;
            const DWORD kept = controlTemplate.style & ~(WS_BORDER | WS_VSCROLL | WS_HSCROLL | moved);
            // Asks that the remaining template bits are present; bits that the system adds do not
            // matter.
            EXPECT_EQ(native_probe::Style(control) & kept, kept);
            if ((controlTemplate.style & WS_BORDER) != 0) {
                EXPECT_TRUE((native_probe::Style(control) & WS_BORDER) != 0 ||
                            (native_probe::ExtendedStyle(control) & kClientEdge) != 0);
            }
            control = GetWindow(control, GW_HWNDNEXT);
        }
        EXPECT_EQ(control, nullptr);

        // Tab order is template order; the focus starts on "添加文件".
        std::vector<int> order;
        HWND stop = GetFocus();
        // Takes the nine tab stops and leaves `stop` on the tenth, which must be the first again.
        // The limit also ends the loop if the chain never comes back to its start.
        for (int i = 0; i < 9 && stop != nullptr; ++i) {
            order.push_back(GetDlgCtrlID(stop));
            stop = native_probe::NextTabStop(window, stop);
        }
        EXPECT_EQ(order, (std::vector<int>{IDC_BTN_ADD_FILE, IDC_BTN_DELETE, IDC_LIST_SOURCES, IDC_BTN_GENERATE,
                                           IDC_EDIT_IMAGE_PATH, IDC_BTN_BROWSE, IDC_EDIT_VERSION, IDC_BTN_ADD_DIR,
                                           IDC_BTN_CLEAR}));
        EXPECT_EQ(stop, dialog.GetDlgItem(IDC_BTN_ADD_FILE));  // and round again
        // The default button is a separate setting from the focus: here the focus is on
        // IDC_BTN_ADD_FILE.
        EXPECT_EQ(native_probe::DefaultButton(window), IDC_BTN_ADD_DIR);
    });
}

TEST(MainDialogWin32Test, IconsAndWindowMenuOfTheSystem) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        EXPECT_TRUE(native_probe::HasIcon(window, true));
        EXPECT_TRUE(native_probe::HasIcon(window, false));
        EXPECT_TRUE(native_probe::DragIconGiven(window));

        const std::vector<native_probe::MenuEntry> menu = native_probe::WindowMenu(window);
        // The release list's entries, the image check, then About, after a separator.
        ASSERT_GE(menu.size(), std::size_t{6});
        EXPECT_TRUE(menu[menu.size() - 5].separator);
        EXPECT_EQ(menu[menu.size() - 4].id, unsigned{IDM_OPENLIST});
        EXPECT_EQ(menu[menu.size() - 4].text, "打开列表…");
        EXPECT_EQ(menu[menu.size() - 3].id, unsigned{IDM_SAVELIST});
        EXPECT_EQ(menu[menu.size() - 3].text, "保存列表…");
        EXPECT_EQ(menu[menu.size() - 2].id, unsigned{IDM_CHECKIMAGE});
        EXPECT_EQ(menu[menu.size() - 2].text, "检查镜像…");
        EXPECT_EQ(menu.back().id, unsigned{IDM_ABOUTBOX});
        EXPECT_EQ(menu.back().text, "关于 Zandrel(&A)...");
        // The added entries must extend the system's menu, not replace it, so the close command is
        // still expected.
        EXPECT_TRUE(std::any_of(menu.begin(), menu.end(),
                                [](const native_probe::MenuEntry& entry) { return entry.id == SC_CLOSE; }));
    });
}

// The parameter chooses how the box is ended: true for Esc, false for Enter.
class AboutBoxWin32Test : public testing::TestWithParam<bool> {};

TEST_P(AboutBoxWin32Test, ModalFrameWithTheIconAndOk) {
    const bool escape = GetParam();
    ScriptedModalServices services;
    MainDialogRun run(services);
    // Runs while the About box is up, within the SendMessage call made by the main dialog's
    // lambda.
    services.dialogScripts.push_back([&](HWND window) {
        EXPECT_EQ(WindowText(window), "关于 Zandrel");
        const std::uint32_t style = native_probe::Style(window);
        EXPECT_EQ(style & WS_THICKFRAME, 0u);  // a modal frame: not resizable
        EXPECT_EQ(style & WS_SYSMENU, WS_SYSMENU);
        // Unlike the main dialog, the About box must not ask for a taskbar button of its own.
        EXPECT_EQ(native_probe::ExtendedStyle(window) & WS_EX_APPWINDOW, 0u);
        const HWND icon = GetWindow(window, GW_CHILD);
        EXPECT_EQ(native_probe::ClassName(icon), "Static");
        EXPECT_TRUE(native_probe::LabelShowsIcon(icon));
        // OK is the fourth control of the template, hence index 3. The icon, fetched as the first
        // child, is index 0.
        const HWND ok = ControlAtOrder(window, 3);
        EXPECT_EQ(GetDlgCtrlID(ok), IDOK);
        EXPECT_EQ(GetFocus(), ok);
        EXPECT_EQ(native_probe::DefaultButton(window), IDOK);
        if (escape) {
            // Esc goes to the dialog window, whereas Enter goes to the OK button, which has the
            // focus.
            test_backend::PressKey(window, VK_ESCAPE);
        } else {
            test_backend::PressKey(ok, VK_RETURN);
        }
        // The box has to be closed as soon as the key press returns; nothing else in this script
        // would end it.
        EXPECT_FALSE(IsWindowVisible(window));
    });
    // Kept outside the lambda, so that the About box's recorded owner can be compared after the
    // run.
    HWND mainWindow = nullptr;
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        mainWindow = window;
        dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_TRUE(IsWindowVisible(window));  // the main dialog goes on
    });
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    EXPECT_EQ(services.dialogsRun[1].owner, mainWindow);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxWin32Test, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "escape" : "enter");
});

}  // namespace

}  // namespace zandrel
