/*
 * Checks the main dialog's template as plain data, without opening a window, and then runs the
 * real dialog to see how it ends and where it opens. The data half compares the values of the
 * whole dialog once and then one control per case, found by its position in the template. The
 * running half acts through MainDialogRun, so its checks sit in the lambda that is called while
 * the window exists.
 */
#include <cstdlib>

#include "dialog_layer/window_styles.h"
#include "main_dialog_fixture.h"
#include "res/zandrel_resources.h"

namespace zandrel {

namespace {

TEST(MainDialogTemplateTest, DialogAsData) {
    const DialogTemplate dialog = MainDialogTemplate();
    EXPECT_EQ(dialog.id, UINT{IDD_ZANDREL_DIALOG});
    EXPECT_EQ(dialog.caption, "镜像工具");
    EXPECT_EQ(dialog.width, 320);
    EXPECT_EQ(dialog.height, 251);
    EXPECT_EQ(dialog.font.typeface, "MS Shell Dlg");
    EXPECT_EQ(dialog.font.pointSize, 9);
    EXPECT_FALSE(dialog.font.italic);
    EXPECT_EQ(dialog.font.charset, 1);
    EXPECT_EQ(dialog.style, DWORD{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT});
    EXPECT_EQ(dialog.exStyle, DWORD{WS_EX_APPWINDOW});
    // Matches the rows of the control table below, orders 0 to 11. A new control needs this count
    // raised and a row of its own.
    EXPECT_EQ(dialog.controls.size(), std::size_t{12});
}

// The order is the control's index in the template, which also sets the tab order, so moving a
// control fails its case even if nothing else changed.
struct ControlCase {
    const char* name;
    std::size_t order;
    int id;
    ControlClass controlClass;
    std::string text;
    DialogRect rect;
    DWORD style;
};

class MainDialogControlTest : public testing::TestWithParam<ControlCase> {};

TEST_P(MainDialogControlTest, Controls) {
    const ControlCase& c = GetParam();
    const DialogTemplate dialog = MainDialogTemplate();
    // Keeps a missing control a plain test failure instead of an exception from at().
    ASSERT_LT(c.order, dialog.controls.size());
    const ControlTemplate& control = dialog.controls.at(c.order);
    EXPECT_EQ(control.id, c.id);
    EXPECT_TRUE(control.controlClass == c.controlClass);
    EXPECT_EQ(control.text, c.text);
    EXPECT_EQ(control.rect, c.rect);
    // The whole value is compared, so one extra bit fails. WS_CHILD and WS_VISIBLE are not among
    // the expected styles and must not be in the template's either.
    EXPECT_EQ(control.style, c.style);
    // The list is not sorted and has no horizontal scroll bar.
    EXPECT_TRUE((control.style & (LBS_SORT | WS_HSCROLL)) == 0 || c.controlClass != ControlClass::ListBox);
}

// BS_PUSHBUTTON, ES_LEFT and SS_LEFT are all 0, so in these three constants only the other flags
// can make a comparison fail.
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;

// Identifiers are written as numbers, so renumbering a resource constant shows up here. The frame
// and the two labels share -1, so they can be told apart only by order. The add-directory button
// alone is the default button, the one Enter presses.
INSTANTIATE_TEST_SUITE_P(
    TemplateOrder, MainDialogControlTest,
    testing::Values(ControlCase{"add_file", 0, 1007, ControlClass::Button, "添加文件", {52, 64, 41, 14}, kPush},
                    ControlCase{"delete", 1, 1008, ControlClass::Button, "删除", {95, 64, 41, 14}, kPush},
                    ControlCase{"files_frame", 2, -1, ControlClass::Button, "文件", {7, 54, 306, 185}, BS_GROUPBOX},
                    ControlCase{"list",
                                3,
                                1000,
                                ControlClass::ListBox,
                                "",
                                {7, 84, 306, 160},
                                WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
                    ControlCase{"generate", 4, 1001, ControlClass::Button, "生成镜像", {263, 64, 42, 14}, kPush},
                    ControlCase{"image_path", 5, 1002, ControlClass::Edit, "", {46, 14, 141, 14}, kEdit},
                    ControlCase{"browse", 6, 1003, ControlClass::Button, "...", {189, 14, 14, 14}, kPush},
                    ControlCase{"image_path_label", 7, -1, ControlClass::Static, "镜像路径：", {9, 16, 34, 11}, kLabel},
                    ControlCase{"version_label", 8, -1, ControlClass::Static, "版本号：", {9, 36, 28, 8}, kLabel},
                    ControlCase{"version", 9, 1005, ControlClass::Edit, "", {47, 33, 98, 14}, kEdit},
                    ControlCase{"add_directory",
                                10,
                                1006,
                                ControlClass::Button,
                                "添加目录",
                                {9, 64, 41, 14},
                                BS_DEFPUSHBUTTON | WS_TABSTOP},
                    ControlCase{"clear", 11, 1009, ControlClass::Button, "清空", {139, 64, 41, 14}, kPush}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// True means the Escape key, false the close box.
class EscapeAndCloseTest : public testing::TestWithParam<bool> {};

TEST_P(EscapeAndCloseTest, EscapeAndCloseEndAtOnce) {
    const bool escape = GetParam();
    ScriptedModalServices services;
    MainDialogRun run(services);
    const INT_PTR result = run.Run([&](CZandrelDlg&, HWND window) {
        // Gives the dialog typed input that closing will throw away, the case in which a question
        // could be expected.
        run.Type(IDC_EDIT_VERSION, "1.2.3.4");
        if (escape) {
            // The key goes to the edit box, so the dialog has to catch Escape while a child
            // control receives the input.
            run.PressKey(IDC_EDIT_VERSION, VK_ESCAPE);
        } else {
            test_backend::CloseBox(window);
        }
        // Checked inside the lambda, so the window must already be hidden before Run gets to end
        // the dialog itself.
        EXPECT_FALSE(IsWindowVisible(window));
    });
    EXPECT_EQ(result, INT_PTR{IDCANCEL});
    EXPECT_TRUE(services.messageBoxes.empty());  // no question asked
}

// The application's one window opens in the middle of the screen, whole.
TEST(MainDialogPlacementTest, OpensInTheMiddleOfTheScreen) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    // Without this flag the test would pass with no check made if the lambda were never called.
    bool ran = false;
    run.Run([&](CZandrelDlg&, HWND window) {
        ran = true;
        const CRect frame = test_backend::WindowFrame(window);
        const CRect area = test_backend::WorkArea();
        // The sum of two edges is twice the centre, which avoids halving. A difference of 1 is
        // allowed for odd leftover space: a 501 wide frame in 0 to 1920 may sit at 709 to 1210,
        // giving 1919 against 1920.
        EXPECT_LE(std::abs((frame.left + frame.right) - (area.left + area.right)), 1);
        EXPECT_LE(std::abs((frame.top + frame.bottom) - (area.top + area.bottom)), 1);
        // Centring alone is not enough, since a frame larger than the work area could be centred
        // and still stick out.
        EXPECT_TRUE(frame.left >= area.left && frame.top >= area.top && frame.right <= area.right &&
                    frame.bottom <= area.bottom);
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, EscapeAndCloseTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "escape" : "close_box");
});

}  // namespace

}  // namespace zandrel
