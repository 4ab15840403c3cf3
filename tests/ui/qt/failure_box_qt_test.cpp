// The failure box as the operator sees it on Qt: Qt's own texts in Chinese,
// and a long reason wrapped where a path may break.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <string>

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/modal_services.h"
#include "platform/qt/qt_translation.h"
#include "platform/qt/when_shown.h"
#include "ui/failure_reasons.h"

namespace {

// The lines a word-wrapped label of `width` pixels makes of `text`.
QStringList WrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

bool IsWordCharacter(QChar c) {
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.');
}

struct BoxCase {
    const char* name;
    std::string path;
    const char* screenshot;  // in the build folder, or nothing
};

class FailureBoxQtTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FailureBoxQtTest, ChineseButtonAndLongReasonWrappedBetweenWords) {
    ASSERT_TRUE(InstallChineseQtTranslation());
    const std::string& path = GetParam().path;
    const std::string reason = FailureReason(zandrel::Status::Failure(
        "english", zandrel::FailureFacts{zandrel::FailureKind::OpenImage, path, "Permission denied"}));

    QString shown;
    QStringList lines;
    QString okText;
    WhileShown<QMessageBox>(
        [&] { AfxMessageBox("生成镜像失败!", MB_OK, 0, reason); },
        [&](QMessageBox& box) {
            okText = box.button(QMessageBox::Ok)->text();
            auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(label, nullptr);
            shown = label->text();
            lines = WrappedLines(shown, label->font(), label->contentsRect().width());
            if (GetParam().screenshot != nullptr) {
                EXPECT_TRUE(box.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath(GetParam().screenshot)));
            }
            box.button(QMessageBox::Ok)->click();
        });

    EXPECT_EQ(okText, QStringLiteral("确定"));
    // What the operator reads is the reason itself; only invisible marks of where lines may end are added.
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)).remove(QChar(0x2060)), QString::fromStdString(reason));
    EXPECT_GT(lines.size(), 2) << lines.join(u'|').toStdString();
    for (int i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines.join(u'|').toStdString());
        EXPECT_FALSE(IsWordCharacter(lines[i - 1].back()) && IsWordCharacter(lines[i].front()))
            << "broken inside a word: " << lines[i - 1].toStdString() << " | " << lines[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FailureBoxQtTest,
    testing::Values(BoxCase{"slashes",
                            "/home/operator/固件发布/2026-12-release-candidates/"
                            "UserApp-release-candidate-for-the-field-test/build-output-folder-with-a-long-name/"
                            "UserApp.bin",
                            "failure_box.png"},
                    // Qt breaks after a backslash only where it is told to.
                    BoxCase{"backslashes",
                            "D:\\固件发布\\2026-12-release-candidates\\UserApp-release-candidate-for-the-field-test\\"
                            "build-output-folder-with-a-long-name\\UserApp.bin",
                            nullptr}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
