// Where the windows of the layer open, on whichever backend runs them: a
// dialog without an owner in the middle of the screen, every window with
// one (a dialog, a message box, the progress window) in the middle of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include "dialog_layer/modal_services.h"
#include "dialog_layer/placement.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"
#include "test_backend.h"

namespace zandrel {

namespace {

std::string Shown(const CRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Centred to the pixel: halving an odd difference may round either way.
void ExpectCentredOn(const CRect& window, const CRect& over) {
    EXPECT_LE(std::abs((window.left + window.right) - (over.left + over.right)), 1)
        << Shown(window) << " is not centred across " << Shown(over);
    EXPECT_LE(std::abs((window.top + window.bottom) - (over.top + over.bottom)), 1)
        << Shown(window) << " is not centred down " << Shown(over);
}

void ExpectInside(const CRect& window, const CRect& area) {
    EXPECT_TRUE(window.left >= area.left && window.top >= area.top && window.right <= area.right &&
                window.bottom <= area.bottom)
        << Shown(window) << " does not lie inside " << Shown(area);
}

struct PlacementCase {
    const char* name;
    placement::Rect over;
    int width;
    int height;
    placement::Rect workArea;
    placement::Point expected;
};

class CentredOnTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(CentredOnTest, CentredThenKeptOnTheWorkArea) {
    const PlacementCase& c = GetParam();
    const placement::Point at = placement::CentredOn(c.over, c.width, c.height, c.workArea);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CentredOnTest,
    testing::Values(
        PlacementCase{"middle_of_the_owner", {100, 100, 500, 400}, 200, 100, {0, 0, 1024, 768}, {200, 200}},
        PlacementCase{"middle_of_the_screen", {0, 0, 1024, 768}, 480, 439, {0, 0, 1024, 768}, {272, 164}},
        // Odd leftovers round down, also left of the main screen, where coordinates are negative.
        PlacementCase{"odd_leftover", {0, 0, 101, 101}, 50, 50, {0, 0, 1024, 768}, {25, 25}},
        PlacementCase{"odd_leftover_left_of_zero", {-1024, 0, -923, 101}, 50, 50, {-1024, 0, 0, 768}, {-999, 25}},
        // An owner near an edge: the window moves just enough to stay whole on the screen.
        PlacementCase{"owner_at_the_upper_left", {-50, -20, 150, 80}, 300, 200, {0, 0, 1024, 768}, {0, 0}},
        PlacementCase{"owner_at_the_lower_right", {900, 700, 1100, 800}, 300, 200, {0, 0, 1024, 728}, {724, 528}},
        // Larger than the work area: its upper left corner, and the caption with it, stays on the screen.
        PlacementCase{"larger_than_the_screen", {0, 0, 1024, 768}, 1500, 900, {0, 40, 1024, 768}, {0, 40}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The owner of the windows under test stands up and left of the middle of
// the screen: its own middle is far from the screen's, and what opens
// centred on it still has room on the screen.
void MoveOffTheMiddle(HWND window) {
    const CRect area = test_backend::WorkArea();
    test_backend::MoveWindowTo(window, area.left + 150, area.top + 100);
    const CRect frame = test_backend::WindowFrame(window);
    ASSERT_EQ(frame.left, area.left + 150);
    ASSERT_EQ(frame.top, area.top + 100);
}

TEST(WindowPlacementTest, DialogWithoutOwnerOpensInTheMiddleOfTheScreen) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    bool ran = false;
    services.dialogScripts.push_back([&](HWND window) {
        ran = true;
        ASSERT_EQ(GetWindow(window, GW_OWNER), nullptr);
        const CRect frame = test_backend::WindowFrame(window);
        ExpectCentredOn(frame, test_backend::WorkArea());
        ExpectInside(frame, test_backend::WorkArea());
    });
    dialog.DoModal();
    EXPECT_TRUE(ran);
}

// A box smaller than the probe dialog, for the probe to own: a window of
// the owner's own size would stand centred on it wherever it stood on it.
constexpr UINT kSmallDialogId = 501;

DialogTemplate SmallDialogTemplate() {
    DialogTemplate dialog;
    dialog.id = kSmallDialogId;
    dialog.caption = "小框";
    dialog.width = 120;
    dialog.height = 40;
    dialog.font = DialogFont{"MS Shell Dlg", 9, 400, false, 1};
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
    dialog.controls = {{IDOK, "ok", ControlClass::Button, "确定", {35, 20, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP}};
    return dialog;
}

TEST(WindowPlacementTest, OwnedDialogOpensInTheMiddleOfItsOwner) {
    const ResourceTable* programs = AfxGetResourceTable();
    ResourceTable resources = *programs;
    resources.dialogs.push_back(SmallDialogTemplate());
    AfxSetResourceTable(&resources);
    ScriptedModalServices services;
    ProbeDialog owner;
    bool ran = false;
    services.dialogScripts.push_back([&](HWND ownerWindow) {
        MoveOffTheMiddle(ownerWindow);
        CDialogEx owned(kSmallDialogId, &owner);
        services.dialogScripts.push_back([&](HWND window) {
            ran = true;
            ASSERT_EQ(GetWindow(window, GW_OWNER), ownerWindow);
            const CRect frame = test_backend::WindowFrame(window);
            const CRect ownerFrame = test_backend::WindowFrame(ownerWindow);
            ASSERT_LT(frame.Width(), ownerFrame.Width());
            ExpectCentredOn(frame, ownerFrame);
        });
        owned.DoModal();
    });
    owner.DoModal();
    AfxSetResourceTable(programs);
    EXPECT_TRUE(ran);
}

struct BoxCase {
    const char* name;
    std::string detail;
};

class MessageBoxPlacementTest : public testing::TestWithParam<BoxCase> {};

// The backend's own box, over a dialog off the middle of the screen: in the
// middle of the dialog and whole on the screen, also with a reason naming
// a path longer than the screen is wide.
TEST_P(MessageBoxPlacementTest, BoxOpensInTheMiddleOfItsOwnerAndOnTheScreen) {
    ScriptedModalServices services;
    ProbeDialog owner;
    CRect box;
    CRect ownerFrame;
    bool seen = false;
    services.dialogScripts.push_back([&](HWND ownerWindow) {
        MoveOffTheMiddle(ownerWindow);
        ownerFrame = test_backend::WindowFrame(ownerWindow);
        test_backend::WhenModalWindowShown([&](HWND window) {
            ASSERT_NE(window, nullptr) << "no message box came up";
            seen = true;
            box = test_backend::WindowFrame(window);
            test_backend::PressKey(window, VK_RETURN);
        });
        MessageBoxRequest request;
        request.text = "生成镜像失败!";
        request.caption = "Zandrel";
        request.detail = GetParam().detail;
        request.type = MB_OK | MB_ICONEXCLAMATION;
        BackendModalServices().ShowMessageBox(ownerWindow, request);
    });
    owner.DoModal();
    ASSERT_TRUE(seen);
    ExpectCentredOn(box, ownerFrame);
    ExpectInside(box, test_backend::WorkArea());
}

INSTANTIATE_TEST_SUITE_P(Reasons, MessageBoxPlacementTest,
                         testing::Values(BoxCase{"without_reason", ""}, BoxCase{"short_reason", "内存不足"},
                                         // A name longer than the screen is wide, where no line may end on its own.
                                         BoxCase{"path_wider_than_the_screen",
                                                 "无法写入镜像文件 \"C:\\Users\\operator\\" + std::string(150, 'A') +
                                                     "\\UserApp.bin\"：没有访问权限"}),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The backend's own progress window over a dialog off the middle of the
// screen. The work holds until the window has been seen.
TEST(WindowPlacementTest, ProgressWindowOpensInTheMiddleOfItsOwner) {
    ScriptedModalServices services;
    ProbeDialog owner;
    CRect window;
    CRect ownerFrame;
    bool seen = false;
    services.dialogScripts.push_back([&](HWND ownerWindow) {
        MoveOffTheMiddle(ownerWindow);
        ownerFrame = test_backend::WindowFrame(ownerWindow);
        std::promise<void> looked;
        test_backend::WhenModalWindowShown([&](HWND progressWindow) {
            if (progressWindow != nullptr) {
                seen = true;
                window = test_backend::WindowFrame(progressWindow);
            }
            looked.set_value();
        });
        ProgressRequest request;
        request.caption = "正在生成镜像";
        request.cancelText = "取消";
        BackendModalServices().RunWithProgress(ownerWindow, request,
                                               [&](ProgressReport&) { looked.get_future().wait(); });
    });
    owner.DoModal();
    ASSERT_TRUE(seen) << "no progress window came up";
    ExpectCentredOn(window, ownerFrame);
}

}  // namespace

}  // namespace zandrel
