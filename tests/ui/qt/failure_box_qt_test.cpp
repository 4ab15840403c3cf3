// The failure box as the operator sees it on Qt: Qt's own texts in Chinese,
// and a long reason in lines that fit.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "dialog_layer/box_text.h"
#include "dialog_layer/message_box.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/qt/qt_translation.h"
#include "dialog_layer/qt/when_shown.h"
#include "ui/failure_reasons.h"

namespace zandrel {

namespace {

struct BoxCase {
    const char* name;
    std::string path;
    const char* screenshot;  // in the build folder, or nothing
};

class FailureBoxQtTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FailureBoxQtTest, ChineseButtonAndLongReasonInLinesThatFit) {
    ASSERT_TRUE(InstallChineseQtTranslation());
    const std::string& path = GetParam().path;
    const std::string reason =
        FailureReason(Status::Failed(FailureFacts{FailureKind::OpenImage, path, ErrnoError(EACCES)}));

    QString shown;
    QString okText;
    int widestLine = 0;
    int labelWidth = 0;
    QRect frame;
    QRect screen;
    WhileShown<QMessageBox>(
        [&] { AfxMessageBox("生成镜像失败!", MB_OK, 0, reason); },
        [&](QMessageBox& box) {
            okText = box.button(QMessageBox::Ok)->text();
            auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(label, nullptr);
            shown = label->text();
            for (const QString& line : shown.split(u'\n')) {
                widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
            }
            labelWidth = label->contentsRect().width();
            frame = box.frameGeometry();
            screen = box.screen()->availableGeometry();
            if (GetParam().screenshot != nullptr) {
                EXPECT_TRUE(box.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath(GetParam().screenshot)));
            }
            box.button(QMessageBox::Ok)->click();
        });

    EXPECT_EQ(okText, QStringLiteral("确定"));
    // The reason in the lines every backend makes of it, each shown whole, in a box on the screen.
    EXPECT_EQ(shown.toStdString(), WrappedForBox(reason));
    EXPECT_GT(shown.count(u'\n'), 1) << shown.toStdString();
    EXPECT_LE(widestLine, labelWidth);
    EXPECT_TRUE(screen.contains(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FailureBoxQtTest,
    testing::Values(BoxCase{"slashes",
                            "/home/operator/固件发布/2026-12-release-candidates/"
                            "UserApp-release-candidate-for-the-field-test/build-output-folder-with-a-long-name/"
                            "UserApp.bin",
                            "failure_box.png"},
                    BoxCase{"backslashes",
                            "D:\\固件发布\\2026-12-release-candidates\\UserApp-release-candidate-for-the-field-test\\"
                            "build-output-folder-with-a-long-name\\UserApp.bin",
                            nullptr},
                    // A name longer than a line, which can only be cut.
                    BoxCase{"name_longer_than_a_line", "/srv/" + std::string(150, 'A') + "/UserApp.bin", nullptr}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
