/*
 * Checks the entries added to the window menu, the commands they send, the About box as data and
 * as a running dialog, and the place of the minimized icon. Menu picks and dialog scripts are
 * queued in ScriptedModalServices before the run; in dialogsRun the main dialog is entry 0 and the
 * About box entry 1. Tables of cases feed the parameterised tests. One test replaces the resource
 * table shared by the program and puts it back at its end.
 */
#include <algorithm>
#include <cstdlib>

#include "dialog_layer/window_styles.h"
#include "main_dialog_fixture.h"
#include "res/zandrel_resources.h"
#include "ui/minimized_icon.h"

namespace zandrel {

namespace {

bool HasClose(const std::vector<MenuItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const MenuItem& item) { return item.id == SC_CLOSE; });
}

TEST(SystemMenuTest, AboutEntryAppendedAtInitialisation) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        CMenu* menu = dialog.GetSystemMenu(false);
        ASSERT_NE(menu, nullptr);
        // At the end of what the window menu holds, close included, after
        // the release list's two entries and the image check.
        const std::vector<MenuItem>& items = menu->Items();
        ASSERT_GE(items.size(), std::size_t{6});
        const std::size_t about = items.size() - 1;
        // Leaving off the last five items, the separator and the four added entries, must still
        // leave the close command. The size check above keeps this range from being empty or
        // reversed.
        EXPECT_TRUE(HasClose(std::vector<MenuItem>(items.begin(), items.end() - 5)));
        EXPECT_EQ(items[about - 4].flags, MF_SEPARATOR);
        EXPECT_EQ(items[about - 1].flags, MF_STRING);
        EXPECT_EQ(items[about - 1].id, UINT{IDM_CHECKIMAGE});
        EXPECT_EQ(items[about - 1].text, "检查镜像…");
        EXPECT_EQ(items[about].flags, MF_STRING);
        EXPECT_EQ(items[about].id, UINT{IDM_ABOUTBOX});
        EXPECT_EQ(items[about].text, "关于 Zandrel(&A)...");

        // Both icons are the application icon, and so is the drag icon.
        const HICON icon = theApp.LoadIcon(IDR_MAINFRAME);
        EXPECT_EQ(dialog.GetIcon(true), icon);
        EXPECT_EQ(dialog.GetIcon(false), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(dialog.SendMessage(WM_QUERYDRAGICON)), icon);
    });
}

TEST(SystemMenuTest, NoEntriesWithoutTheirTexts) {
    // A copy is changed, so the table that ZandrelResources() returns stays whole and can be set
    // again at the end. The copy outlives the dialog run that uses it.
    ResourceTable withoutText = ZandrelResources();
    withoutText.strings[IDS_ABOUTBOX] = "";
    withoutText.strings[IDS_OPENLIST] = "";
    withoutText.strings[IDS_SAVELIST] = "";
    withoutText.strings[IDS_CHECKIMAGE] = "";
    AfxSetResourceTable(&withoutText);
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        // Neither separator nor entry: the window menu as the backend gives it.
        const std::vector<MenuItem>& items = dialog.GetSystemMenu(false)->Items();
        ASSERT_FALSE(items.empty());
        EXPECT_TRUE(HasClose(items));
        EXPECT_NE(items.back().flags, MF_SEPARATOR);
        EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const MenuItem& item) {
            return item.id == IDM_ABOUTBOX || item.id == IDM_OPENLIST || item.id == IDM_SAVELIST ||
                   item.id == IDM_CHECKIMAGE;
        }));
        EXPECT_EQ(dialog.GetIcon(true), theApp.LoadIcon(IDR_MAINFRAME));  // icons set in any case
    });
    // Without this, tests that run later would find a window menu without the added entries.
    AfxSetResourceTable(&ZandrelResources());
}

struct MenuCommandCase {
    const char* name;
    UINT command;
    // True when the command brings up a second dialog over the main one.
    bool aboutOpened;
    // True when the command itself closes the main dialog, before the test's lambda returns.
    bool dialogEnded;
};

class WindowMenuCommandTest : public testing::TestWithParam<MenuCommandCase> {};

TEST_P(WindowMenuCommandTest, WindowMenuCommands) {
    const MenuCommandCase& c = GetParam();
    ScriptedModalServices services;
    services.menuAnswers.push_back(c.command);
    MainDialogRun run(services);
    HWND mainWindow = nullptr;
    const INT_PTR result = run.Run([&](CZandrelDlg&, HWND window) {
        mainWindow = window;
        test_backend::OpenWindowMenu(window);
        // Checked inside the run, because afterwards the main dialog has ended in every case.
        EXPECT_EQ(IsWindowVisible(window), !c.dialogEnded);
    });
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{c.aboutOpened ? 2u : 1u});
    if (c.aboutOpened) {
        EXPECT_EQ(services.dialogsRun[1].caption, "关于 Zandrel");
        EXPECT_EQ(services.dialogsRun[1].owner, mainWindow);
    }
    // The same result is expected whether the close command ended the dialog or the run did so
    // after the lambda.
    EXPECT_EQ(result, INT_PTR{IDCANCEL});
}

// The low four bits of a system command are reserved for the system, so 0x001F has to open the
// About box just as 0x0010 does: 0x001F & 0xFFF0 is 0x0010. 0x0050 and 0x0000 match no entry and
// must leave the dialog up.
INSTANTIATE_TEST_SUITE_P(
    Commands, WindowMenuCommandTest,
    testing::Values(MenuCommandCase{"x0010", 0x0010u, true, false}, MenuCommandCase{"x001F", 0x001Fu, true, false},
                    MenuCommandCase{"x0050", 0x0050u, false, false}, MenuCommandCase{"x0000", 0x0000u, false, false},
                    MenuCommandCase{"close", SC_CLOSE, false, true}),
    [](const testing::TestParamInfo<MenuCommandCase>& info) { return std::string(info.param.name); });

struct AboutControlCase {
    const char* name;
    // Index into the template's controls. Three of the four controls share the id -1, so a lookup
    // by id could not tell them apart.
    std::size_t order;
    int id;
    std::string text;
    // Position, then width and height, in dialog units rather than pixels.
    DialogRect rect;
    DWORD style;
};

class AboutBoxDataTest : public testing::TestWithParam<AboutControlCase> {};

// The checks on the box itself are repeated for every case; what differs is the one control picked
// by its order.
TEST_P(AboutBoxDataTest, AboutBoxAsData) {
    const AboutControlCase& c = GetParam();
    const DialogTemplate about = AboutBoxTemplate();
    EXPECT_EQ(about.id, UINT{IDD_ABOUTBOX});
    EXPECT_EQ(about.caption, "关于 Zandrel");
    EXPECT_EQ(about.width, 170);
    EXPECT_EQ(about.height, 62);
    EXPECT_EQ(about.font.typeface, "MS Shell Dlg");
    EXPECT_EQ(about.font.pointSize, 9);
    EXPECT_EQ(about.style, DWORD{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT});
    ASSERT_EQ(about.controls.size(), std::size_t{4});
    const ControlTemplate& control = about.controls.at(c.order);
    EXPECT_EQ(control.id, c.id);
    EXPECT_EQ(control.text, c.text);
    EXPECT_EQ(control.rect, c.rect);
    EXPECT_EQ(control.style, c.style);
    // The first control alone carries the application icon; the others must have no icon resource.
    EXPECT_EQ(control.iconResource, c.order == 0 ? UINT{IDR_MAINFRAME} : UINT{0});
}

INSTANTIATE_TEST_SUITE_P(
    TemplateOrder, AboutBoxDataTest,
    testing::Values(
        AboutControlCase{"icon", 0, -1, "", {14, 14, 21, 20}, SS_ICON},
        AboutControlCase{
            "name_and_version", 1, -1, "Zandrel，1.0 版", {42, 14, 114, 8}, SS_LEFT | SS_NOPREFIX | WS_GROUP},
        AboutControlCase{"second_line", 2, -1, "固件升级镜像打包工具", {42, 26, 114, 8}, SS_LEFT | WS_GROUP},
        AboutControlCase{"OK", 3, IDOK, "确定", {113, 41, 50, 14}, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP}),
    [](const testing::TestParamInfo<AboutControlCase>& info) { return std::string(info.param.name); });

class AboutBoxEndTest : public testing::TestWithParam<bool> {};

// The About box runs over the main dialog and ends with OK or Esc; the main
// dialog goes on.
TEST_P(AboutBoxEndTest, AboutBoxEnds) {
    const bool escape = GetParam();
    ScriptedModalServices services;
    const DialogTemplate about = AboutBoxTemplate();
    MainDialogRun run(services);
    // Queued before the run, yet it is the About box that plays it, as the caption check confirms.
    // It runs inside the SendMessage call below.
    services.dialogScripts.push_back([&](HWND window) {
        EXPECT_EQ(WindowText(window), "关于 Zandrel");
        HWND control = GetWindow(window, GW_CHILD);
        HWND ok = nullptr;
        // Walks the child windows and the template in step. After the loop `ok` holds the last
        // control, which is the OK button, and `control` must be null, or the window has a child
        // that the template lacks.
        for (const ControlTemplate& expected : about.controls) {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(WindowText(control), expected.text);
            ok = control;
            control = GetWindow(control, GW_HWNDNEXT);
        }
        EXPECT_EQ(control, nullptr);
        if (escape) {
            test_backend::PressKey(window, VK_ESCAPE);
        } else {
            test_backend::Click(ok);
        }
        // The box must be gone by the time the key press or click returns.
        EXPECT_FALSE(IsWindowVisible(window));
    });
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        // Returns after the About box has ended, so the next line sees the main dialog on its own
        // again.
        dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_TRUE(IsWindowVisible(window));  // the main dialog goes on
    });
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{2});
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxEndTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "escape" : "OK");
});

// The About box opens in the middle of the main dialog, wherever the
// operator has moved it.
TEST(AboutBoxPlacementTest, OpensInTheMiddleOfTheMainDialog) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    CRect mainFrame;
    CRect aboutFrame;
    // The frame has to be read while the About box is up.
    services.dialogScripts.push_back([&](HWND window) { aboutFrame = test_backend::WindowFrame(window); });
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        const CRect area = test_backend::WorkArea();
        test_backend::MoveWindowTo(window, area.left + 40, area.top + 30);
        // Read back after the move, because the About box is compared with where the window really
        // is. The check on the left edge shows that the move took effect.
        mainFrame = test_backend::WindowFrame(window);
        ASSERT_EQ(mainFrame.left, area.left + 40);
        dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    });
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    // The sum of two opposite edges is twice the centre, so no halves are needed. A difference of
    // 1 allows for an odd gap: a box 50 wide over a frame from 0 to 101 may start at 25, giving 25
    // + 75 = 100 against 101.
    EXPECT_LE(std::abs((aboutFrame.left + aboutFrame.right) - (mainFrame.left + mainFrame.right)), 1);
    EXPECT_LE(std::abs((aboutFrame.top + aboutFrame.bottom) - (mainFrame.top + mainFrame.bottom)), 1);
}

struct IconPositionCase {
    const char* name;
    int width;
    int height;
    IconPosition position;
};

class MinimizedIconPositionTest : public testing::TestWithParam<IconPositionCase> {};

TEST_P(MinimizedIconPositionTest, MinimizedIconPosition) {
    const IconPositionCase& c = GetParam();
    // The expected values follow (size - 32 + 1) / 2 in integer arithmetic: a width of 100 gives
    // 69 / 2 = 34, and a height of 0 gives -31 / 2 = -15.
    EXPECT_EQ(MinimizedIconPosition(32, 32, CRect{0, 0, c.width, c.height}), c.position);
    // The same size at another origin must give the same position, since the result is relative to
    // the client area's corner.
    EXPECT_EQ(MinimizedIconPosition(32, 32, CRect{10, 20, 10 + c.width, 20 + c.height}), c.position);
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, MinimizedIconPositionTest,
                         // Truncation toward zero: floor division would give y = -16.
                         testing::Values(IconPositionCase{"w100_h0", 100, 0, {34, -15}},
                                         IconPositionCase{"icon_size", 32, 32, {0, 0}},
                                         IconPositionCase{"odd_remainder", 33, 34, {1, 1}},
                                         IconPositionCase{"smaller_than_the_icon", 10, 1, {-10, -15}},
                                         IconPositionCase{"dialog", 480, 408, {224, 188}}),
                         [](const testing::TestParamInfo<IconPositionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace zandrel
