// The failure box as the operator sees it on Windows: the system's own box,
// with the Chinese reason under its text, in lines that keep it on the screen.
#include <gtest/gtest.h>

#include <string>

#include "base/windows_error.h"
#include "dialog_layer/box_text.h"
#include "dialog_layer/message_box.h"
#include "native_probe.h"
#include "test_backend.h"
#include "ui/failure_reasons.h"

namespace zandrel {

namespace {

struct BoxCase {
    const char* name;
    std::string path;
    const char* picture;  // in the build folder
};

class FailureBoxWin32Test : public testing::TestWithParam<BoxCase> {};

TEST_P(FailureBoxWin32Test, LongChineseReasonUnderTheTextAndOnTheScreen) {
    const std::string reason =
        FailureReason(Status::Failed(FailureFacts{FailureKind::OpenImage, GetParam().path, WindowsError(5)}));
    const native_probe::MessageBoxSeen seen =
        native_probe::WhileMessageBoxShown([&] { AfxMessageBox("生成镜像失败!", MB_OK, 0, reason); },
                                           std::string(ZANDREL_RENDER_DIR "/") + GetParam().picture);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "生成镜像失败!\n\n" + WrappedForBox(reason));
    EXPECT_EQ(seen.buttons.size(), std::size_t{1});
    EXPECT_TRUE(seen.pictureSaved);
    // Caption, icon and button stay on the screen: the system's box grows
    // as wide as the longest line it cannot break.
    const CRect area = test_backend::WorkArea();
    EXPECT_GE(seen.frame.left, area.left);
    EXPECT_GE(seen.frame.top, area.top);
    EXPECT_LE(seen.frame.right, area.right);
    EXPECT_LE(seen.frame.bottom, area.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FailureBoxWin32Test,
    testing::Values(BoxCase{"hyphenated_names",
                            "C:\\Users\\operator\\固件发布\\2026-12-release-candidates\\UserApp-release-"
                            "candidate-for-the-field-test\\build-output-folder-with-a-long-name\\UserApp.bin",
                            "failure_box_win32.png"},
                    // No line may end inside a name on its own: it is cut where the line is full.
                    BoxCase{"name_longer_than_a_line",
                            "C:\\Users\\operator\\" + std::string(150, 'A') + "\\UserApp.bin",
                            "failure_box_long_name_win32.png"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
