#include "dialog_layer/box_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zandrel {

namespace {

struct WrapCase {
    const char* name;
    std::string text;
    int columns;
    std::string wrapped;
};

class WrappedForBoxTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrappedForBoxTest, LinesEndWhereTheyMay) {
    EXPECT_EQ(WrappedForBox(GetParam().text, GetParam().columns), GetParam().wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedForBoxTest,
    testing::Values(WrapCase{"fits", "生成镜像失败!", 64, "生成镜像失败!"},
                    WrapCase{"line_ends_of_the_text_stay", "第一行\n\n第二行", 64, "第一行\n\n第二行"},
                    WrapCase{"empty", "", 64, ""},
                    // The blank where a line ends goes with it.
                    WrapCase{"at_a_blank", "abc def ghi", 7, "abc def\nghi"},
                    WrapCase{"after_backslashes", "C:\\data\\build\\app.bin", 12, "C:\\data\\\nbuild\\\napp.bin"},
                    WrapCase{"after_slashes", "/srv/data/build/app-1.0.bin", 12, "/srv/data/\nbuild/\napp-1.0.bin"},
                    // Never after a hyphen or a dot inside a name that fits a line.
                    WrapCase{"not_inside_a_name", "ab release-candidate.bin", 22, "ab\nrelease-candidate.bin"},
                    // A name longer than a line is cut where the line is full.
                    WrapCase{"name_longer_than_a_line", "abcdefghijkl", 5, "abcde\nfghij\nkl"},
                    // Chinese characters take two columns, and a line may end between any two.
                    WrapCase{"between_chinese_characters", "无法读取文件夹", 6, "无法读\n取文件\n夹"},
                    WrapCase{"never_before_a_closing_mark", "读取文件：失败", 8, "读取文\n件：失败"},
                    WrapCase{"never_after_an_opening_mark", "文件（只读）", 6, "文件\n（只\n读）"},
                    // A quote stays with the name it encloses.
                    WrapCase{"quote_stays_with_the_name", "无法读取 \"a\\b\"：拒绝", 9, "无法读取\n\"a\\b\"：拒\n绝"}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Columns as the box's font takes them: the characters of these texts are
// ASCII or Chinese, three bytes each in UTF-8.
int ColumnsOf(const std::string& line) {
    int columns = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line[i]) < 0x80) {
            ++columns;
        } else if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
            columns += 2;
        }
    }
    return columns;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

std::string WithoutBlanksAndLineEnds(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
}

// Reasons as the catalog says them: every line fits, none ends inside a
// name, the text is all there.
class FailureReasonLinesTest : public testing::TestWithParam<std::string> {};

TEST_P(FailureReasonLinesTest, EveryLineFitsAndNoNameIsCut) {
    const std::string& reason = GetParam();
    const std::string wrapped = WrappedForBox(reason);
    const std::vector<std::string> lines = Lines(wrapped);
    SCOPED_TRACE(wrapped);
    EXPECT_GT(lines.size(), std::size_t{2});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(ColumnsOf(lines[i]), kBoxLineColumns) << lines[i];
        ASSERT_FALSE(lines[i].empty());
        if (i > 0) {
            EXPECT_FALSE(IsNameCharacter(lines[i - 1].back()) && IsNameCharacter(lines[i].front()))
                << "cut inside a name: " << lines[i - 1] << " | " << lines[i];
            EXPECT_NE(lines[i].rfind("：", 0), 0u) << "a line starts with a closing mark: " << lines[i];
        }
    }
    EXPECT_EQ(WithoutBlanksAndLineEnds(wrapped), WithoutBlanksAndLineEnds(reason));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailureReasonLinesTest,
    testing::Values(
        "无法写入镜像文件 \"C:\\Users\\operator\\固件发布\\2026-12-release-candidates\\UserApp-release-candidate-"
        "for-the-field-test\\build-output-folder-with-a-long-name\\UserApp.bin\"：拒绝访问",
        "无法读取文件 \"/home/operator/固件发布/2026-12-release-candidates/UserApp-release-candidate-for-the-field-"
        "test/build-output-folder-with-a-long-name/UserApp.bin\"：找不到该文件或文件夹\n"
        "无法删除临时文件 \"/home/operator/固件发布/2026-12-release-candidates/UserApp.bintmp~\"：没有访问权限",
        "路径 \"/srv/firmware/releases/2026/candidates/field-test/UserApplicationImageForTheProductionLine.bin\" "
        "长 300 字节，最多只能 251 字节（临时文件还要在它后面加上 \"tmp~\"）"));

// A name longer than a line can only be cut; every piece but the last fills its line.
TEST(WrappedForBoxTest, NameLongerThanALineIsCutWhereTheLineIsFull) {
    const std::string name(150, 'A');
    const std::vector<std::string> lines = Lines(WrappedForBox("无法写入镜像文件 \"C:\\" + name + "\\UserApp.bin\""));
    ASSERT_EQ(lines.size(), std::size_t{4});
    EXPECT_EQ(lines[0], "无法写入镜像文件 \"C:\\");
    EXPECT_EQ(lines[1], std::string(kBoxLineColumns, 'A'));
    EXPECT_EQ(lines[2], std::string(kBoxLineColumns, 'A'));
    EXPECT_EQ(lines[3], std::string(150 - 2 * kBoxLineColumns, 'A') + "\\UserApp.bin\"");
}

}  // namespace

}  // namespace zandrel
