// The failure box as the operator sees it on Windows: the system's own box,
// with the Chinese reason under its text.
#include <gtest/gtest.h>

#include <string>

#include "native_probe.h"
#include "platform/message_box.h"
#include "ui/failure_reasons.h"

namespace {

TEST(FailureBoxWin32Test, LongChineseReasonUnderTheText) {
    const std::string path =
        "C:\\Users\\operator\\固件发布\\2026-12-release-candidates\\UserApp-release-candidate-for-the-field-test\\"
        "build-output-folder-with-a-long-name\\UserApp.bin";
    const std::string reason = FailureReason(zandrel::Status::Failure(
        "english", zandrel::FailureFacts{zandrel::FailureKind::OpenImage, path, "Access denied."}));
    const native_probe::MessageBoxSeen seen = native_probe::WhileMessageBoxShown(
        [&] { AfxMessageBox("生成镜像失败!", MB_OK, 0, reason); }, ZANDREL_RENDER_DIR "/failure_box_win32.png");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "生成镜像失败!\n\n" + reason);
    EXPECT_EQ(seen.buttons.size(), std::size_t{1});
    EXPECT_TRUE(seen.pictureSaved);
    // The system wraps the text itself: it stays in a box narrower than the screen.
    EXPECT_LT(seen.textRect.right - seen.textRect.left, 1024);
}

}  // namespace
