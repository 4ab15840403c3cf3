/*
 * Runs the probe dialog through DoModal and checks its controls, data exchange, commands, window
 * menu, ownership and ways to end. A test declares the scripted services before it runs a dialog
 * and queues a function for each expected run; the function is called with the window while the
 * dialog is up. Expectations on live windows therefore stand inside the script, those on results
 * and on the recorded runs and menus after DoModal. Scripts and menu answers are used in the order
 * they were queued, and a dialog whose script doesn't end it returns IDCANCEL.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "dialog_layer/resources.h"
#include "dialog_layer/win_app.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"
#include "test_backend.h"

namespace zandrel {

namespace {

TEST(DialogTest, BuiltFromTemplate) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    const DialogTemplate probe = ProbeDialogTemplate();
    services.dialogScripts.push_back([&](HWND window) {
        EXPECT_EQ(WindowText(window), "探针");
        EXPECT_EQ(dialog.GetSafeHwnd(), window);
        // One control per template entry, in template order.
        HWND control = GetWindow(window, GW_CHILD);
        for (const ControlTemplate& expected : probe.controls) {
            SCOPED_TRACE(expected.identifier);
            // Leaves only the script, not the test, before the calls below would be made on a null
            // window.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(GetDlgCtrlID(control), expected.id);
            EXPECT_EQ(WindowText(control), expected.text);
            control = GetWindow(control, GW_HWNDNEXT);
        }
        // The walk must end with the template's last entry; a window left over here would be a
        // control the template doesn't have.
        EXPECT_EQ(control, nullptr);
    });
    dialog.DoModal();
    // The expectations above count only if the script ran; without this check a dialog that never
    // opened would pass.
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{1});
}

TEST(DialogTest, InitialisationWritesMembersAndFocusesFirstTabStop) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    // Set before the run, because the exchange at initialisation copies the member into the edit
    // box.
    dialog.text_ = "预置";
    services.dialogScripts.push_back([&](HWND) {
        EXPECT_EQ(dialog.GetDlgItemText(kProbeEdit), "预置");
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(kProbeEdit));
        EXPECT_NE(dialog.list_.GetSafeHwnd(), nullptr);

        test_backend::Type(dialog.GetDlgItem(kProbeEdit), "typed");
        EXPECT_EQ(dialog.text_, "预置");  // only an exchange copies it
        dialog.UpdateData(true);
        EXPECT_EQ(dialog.text_, "typed");
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.list_.GetSafeHwnd(), nullptr);  // the window is gone after the run
}

TEST(DialogTest, CommandsReachTheirHandlers) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    // The second button is clicked first, so the recorded order can only match if it follows the
    // clicks and not the template. The Enter key then adds the first button again, which makes
    // three commands.
    services.dialogScripts.push_back([&](HWND window) {
        test_backend::Click(dialog.GetDlgItem(kProbeSecondButton));
        test_backend::Click(dialog.GetDlgItem(kProbeFirstButton));
        // Enter in an edit box presses the default button.
        test_backend::PressKey(dialog.GetDlgItem(kProbeEdit), VK_RETURN);
        EXPECT_TRUE(IsWindowVisible(window));
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.commands_, (std::vector<UINT>{kProbeSecondButton, kProbeFirstButton, kProbeFirstButton}));
}

enum class CancelWay { Escape, CloseBox, WindowMenuClose };

class DialogCancelTest : public testing::TestWithParam<CancelWay> {};

TEST_P(DialogCancelTest, EscapeAndCloseBoxCancel) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    // Only the window menu way uses this answer; for the other two it stays in the queue.
    services.menuAnswers.push_back(SC_CLOSE);
    services.dialogScripts.push_back([&](HWND window) {
        switch (GetParam()) {
            case CancelWay::Escape:
                test_backend::PressKey(window, VK_ESCAPE);
                break;
            case CancelWay::CloseBox:
                test_backend::CloseBox(window);
                break;
            case CancelWay::WindowMenuClose:
                test_backend::OpenWindowMenu(window);
                break;
        }
        // The window is hidden as soon as the dialog is cancelled, while the script is still
        // running and DoModal hasn't returned.
        EXPECT_FALSE(IsWindowVisible(window));
    });
    EXPECT_EQ(dialog.DoModal(), INT_PTR{IDCANCEL});
    EXPECT_TRUE(dialog.commands_.empty());
}

std::string CancelWayName(const testing::TestParamInfo<CancelWay>& info) {
    // Indexed by the enumerator's value, so the names must keep the order of CancelWay.
    static const char* const names[] = {"escape", "close_box", "window_menu_close"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCancelTest,
                         testing::Values(CancelWay::Escape, CancelWay::CloseBox, CancelWay::WindowMenuClose),
                         CancelWayName);

// Qt opens the window menu on a right click on the background, labels
// included; Win32 opens nothing on a right click and has the system's own.
TEST(DialogTest, WindowMenuOpensOnTheBackgroundOnly) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    // Two answers for two openings: the first menu chooses 0x0020, the second is dismissed without
    // a choice. That is why two menus are expected at the end but just one system command.
    services.menuAnswers.push_back(0x0020);
    services.menuAnswers.push_back(std::nullopt);
    std::vector<MenuItem> windowMenu;
    services.dialogScripts.push_back([&](HWND window) {
        // Copied while the window exists, to be compared with what was shown after the run is
        // over.
        windowMenu = dialog.GetSystemMenu(false)->Items();
        test_backend::RightClick(dialog.GetDlgItem(kProbeList));
        EXPECT_TRUE(services.menusShown.empty());
        test_backend::RightClick(window);
        // Picked by position; the text check below stops the script if the template's order
        // changes and another control is found there.
        const HWND label = ControlAt(window, 5);
        ASSERT_EQ(WindowText(label), "标签");
        test_backend::RightClick(label);
        if (!test_backend::RightClickOpensWindowMenu()) {
            // Neither click opened a menu: the system's window menu does, twice.
            EXPECT_TRUE(services.menusShown.empty());
            EXPECT_TRUE(dialog.sysCommands_.empty());
            test_backend::OpenWindowMenu(window);
            test_backend::OpenWindowMenu(window);
        }
        EXPECT_TRUE(IsWindowVisible(window));
    });
    dialog.DoModal();
    // Both branches lead to two menus: either the clicks on the background and the label opened
    // them, or the two explicit calls did.
    ASSERT_EQ(services.menusShown.size(), std::size_t{2});
    // The window's own menu, whatever the backend puts in it, close included.
    EXPECT_EQ(services.menusShown[0], windowMenu);
    EXPECT_TRUE(
        std::any_of(windowMenu.begin(), windowMenu.end(), [](const MenuItem& item) { return item.id == SC_CLOSE; }));
    EXPECT_EQ(dialog.sysCommands_, std::vector<UINT>{0x0020});
}

TEST(DialogTest, WindowMenuKeepsAppendedEntries) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    services.menuAnswers.push_back(std::nullopt);
    std::size_t before = 0;
    services.dialogScripts.push_back([&](HWND window) {
        // The entries are appended to the object that GetSystemMenu hands out, and a second call
        // must return that same object; with a fresh menu per call they would be lost before the
        // menu opens.
        CMenu* menu = dialog.GetSystemMenu(false);
        ASSERT_NE(menu, nullptr);
        before = menu->Items().size();
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 0x0030, "条目");
        EXPECT_EQ(dialog.GetSystemMenu(false), menu);
        test_backend::OpenWindowMenu(window);
    });
    dialog.DoModal();
    // With n entries before, the separator is at index n and the text entry at n + 1. The at()
    // call throws if no menu was shown, which fails the test instead of reading an empty vector.
    ASSERT_EQ(services.menusShown.at(0).size(), before + 2);
    EXPECT_EQ(services.menusShown[0][before].flags, MF_SEPARATOR);
    EXPECT_EQ(services.menusShown[0][before + 1].text, "条目");
}

TEST(DialogTest, OwnedByTheMainWindow) {
    ScriptedModalServices services;
    ProbeDialog mainDialog;
    ProbeDialog inner;
    // The application object is shared by the tests while this dialog is a local, so the pointer
    // has to be cleared when the run ends; the last expectation checks that.
    AfxGetApp()->m_pMainWnd = &mainDialog;
    HWND mainWindow = nullptr;
    INT_PTR innerResult = 0;
    services.dialogScripts.push_back([&](HWND window) {
        mainWindow = window;
        // A nested run: the inner DoModal takes the second script and returns before the first one
        // goes on. The inner dialog ends itself with IDOK, the outer one is left to end with
        // IDCANCEL, so mixed-up results would show.
        innerResult = inner.DoModal();
    });
    services.dialogScripts.push_back([&](HWND window) {
        inner.EndDialog(IDOK);
        EXPECT_FALSE(IsWindowVisible(window));
    });
    EXPECT_EQ(mainDialog.DoModal(), INT_PTR{IDCANCEL});
    EXPECT_EQ(innerResult, INT_PTR{IDOK});
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    // Runs are recorded in the order they start, so index 1 is the inner dialog.
    EXPECT_EQ(services.dialogsRun.at(1).owner, mainWindow);
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);  // a main window that ended is forgotten
}

TEST(DialogTest, UnknownTemplateFails) {
    ScriptedModalServices services;
    CDialogEx dialog(4242);
    // -1 tells a dialog that couldn't be created from one that was cancelled. No script is queued,
    // since the failure must come before any run is recorded.
    EXPECT_EQ(dialog.DoModal(), INT_PTR{-1});
    EXPECT_TRUE(services.dialogsRun.empty());
}

}  // namespace

}  // namespace zandrel
