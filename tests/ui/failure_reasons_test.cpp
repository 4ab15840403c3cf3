#include "ui/failure_reasons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using zandrel::FailureFacts;
using zandrel::FailureKind;
using zandrel::Status;

namespace {

// The last of the kinds. The catalog's switch has no default, so the
// compiler already names a kind without a sentence.
constexpr FailureKind kLastKind = FailureKind::CloseFile;

// Every kind reads as a Chinese sentence of its own.
TEST(FailureReasonsTest, EveryKindHasASentenceOfItsOwn) {
    std::set<std::string> sentences;
    for (int i = 0; i <= static_cast<int>(kLastKind); ++i) {
        SCOPED_TRACE(i);
        const std::string reason =
            FailureReason(Status::Failure("english", FailureFacts{static_cast<FailureKind>(i), "P", "", {7, 9}}));
        // Han characters are three bytes in UTF-8 and begin with 0xE4 to 0xE9.
        EXPECT_TRUE(std::any_of(reason.begin(), reason.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0xE4 && static_cast<unsigned char>(c) <= 0xE9;
        })) << reason;
        EXPECT_EQ(reason.find('{'), std::string::npos) << reason;  // no piece left unfilled
        EXPECT_TRUE(sentences.insert(reason).second) << reason;
    }
}

struct ReasonCase {
    FailureFacts facts;
    std::string reason;
};

class FailureReasonTest : public testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReasonTest, PiecesFilledIn) {
    EXPECT_EQ(FailureReason(Status::Failure("the English message", GetParam().facts)), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReasonTest,
    testing::Values(ReasonCase{{FailureKind::ReadFile, "/data/固件/app.bin", "Permission denied"},
                               "无法读取文件 \"/data/固件/app.bin\"：Permission denied"},
                    ReasonCase{{FailureKind::ListFolder, "D:\\out\\pkg", "No such file or directory"},
                               "无法读取文件夹 \"D:\\out\\pkg\"：No such file or directory"},
                    ReasonCase{{FailureKind::ImageNotFile, "/tmp/UserApp.bin"},
                               "镜像路径 \"/tmp/UserApp.bin\" 不是文件"},
                    ReasonCase{{FailureKind::FileShrank, "/a/b.dat", "", {4096, 100}},
                               "文件 \"/a/b.dat\" 在打包时变小了：添加时有 4096 字节，只读到 100 字节"},
                    ReasonCase{{FailureKind::PathTooLong, "/x", "", {300, 251}},
                               "路径 \"/x\" 长 300 字节，最多只能 251 字节（临时文件还要在它后面加上 \"tmp~\"）"},
                    // Placeholders inside the path stay as they are.
                    ReasonCase{{FailureKind::OpenFile, "/a/{path}{0}", "Is a directory"},
                               "无法打开文件 \"/a/{path}{0}\"：Is a directory"},
                    // A failure of no known kind tells its own message.
                    ReasonCase{{FailureKind::Other, "", ""}, "出现错误：the English message"}));

// A temporary file left behind after a failure gets a sentence of its own.
TEST(FailureReasonsTest, TemporaryFileLeftBehindIsSaidToo) {
    const Status failure =
        Status::Failure("cannot read", FailureFacts{FailureKind::ReadFile, "/src/app.bin", "Permission denied"})
            .FollowedBy(Status::Failure("cannot remove", FailureFacts{FailureKind::RemoveTemporary,
                                                                      "/out/UserApp.bintmp~", "Is a directory"}));
    EXPECT_EQ(FailureReason(failure),
              "无法读取文件 \"/src/app.bin\"：Permission denied\n"
              "无法删除临时文件 \"/out/UserApp.bintmp~\"：Is a directory");
}

}  // namespace
