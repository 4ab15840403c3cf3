#include "ui/failure_reasons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#ifdef _WIN32
#include "base/windows_error.h"
#endif

namespace zandrel {

namespace {

// Facts of a clash between entries: the source, the other source, the entry.
FailureFacts EntryFacts(FailureKind kind, std::string path, std::string other, std::string name) {
    FailureFacts facts{kind, std::move(path)};
    facts.other = std::move(other);
    facts.entryName = std::move(name);
    return facts;
}

// Facts with one or two figures, each by its name.
FailureFacts Counted(FailureKind kind, std::string path, std::int64_t FailureFacts::*first, std::int64_t a,
                     std::int64_t FailureFacts::*second = nullptr, std::int64_t b = 0) {
    FailureFacts facts{kind, std::move(path)};
    facts.*first = a;
    if (second != nullptr) facts.*second = b;
    return facts;
}

// The last of the kinds. The catalog's switch has no default, so the
// compiler already names a kind without a sentence.
constexpr FailureKind kLastKind = FailureKind::ReplaceList;

// Every kind reads as a Chinese sentence of its own.
TEST(FailureReasonsTest, EveryKindHasASentenceOfItsOwn) {
    std::set<std::string> sentences;
    for (int i = 0; i <= static_cast<int>(kLastKind); ++i) {
        SCOPED_TRACE(i);
        FailureFacts facts{static_cast<FailureKind>(i), "P"};
        facts.length = 7;
        facts.limit = 9;
        facts.sizeWhenAdded = 7;
        facts.bytesRead = 5;
        facts.count = 3;
        const std::string reason = FailureReason(Status::Failed(facts));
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
    EXPECT_EQ(FailureReason(Status::Failed(GetParam().facts)), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReasonTest,
    testing::Values(
        ReasonCase{{FailureKind::ReadFile, "/data/固件/app.bin", "Permission denied"},
                   "无法读取文件 \"/data/固件/app.bin\"：Permission denied"},
        ReasonCase{{FailureKind::ListFolder, "D:\\out\\pkg", "No such file or directory"},
                   "无法读取文件夹 \"D:\\out\\pkg\"：No such file or directory"},
        ReasonCase{{FailureKind::ImageNotFile, "/tmp/UserApp.bin"}, "镜像路径 \"/tmp/UserApp.bin\" 不是文件"},
        ReasonCase{Counted(FailureKind::FileShrank, "/a/b.dat", &FailureFacts::sizeWhenAdded, 4096,
                           &FailureFacts::bytesRead, 100),
                   "文件 \"/a/b.dat\" 在打包时变小了：添加时有 4096 字节，只读到 100 字节"},
        ReasonCase{{FailureKind::FileChanged, "/a/b.dat"},
                   "文件 \"/a/b.dat\" 在打包时被修改了，读到的内容可能新旧混杂"},
        ReasonCase{Counted(FailureKind::TooManyFolderVisits, "/a/l3", &FailureFacts::limit, 10000),
                   "重复进入已走过的文件夹超过 10000 次，可能是链接反复指向同一些文件夹（停在 \"/a/l3\"）"},
        ReasonCase{Counted(FailureKind::ImageTooLarge, "/out/UserApp.bin", &FailureFacts::length, 2147483600,
                           &FailureFacts::limit, 2147483647),
                   "镜像 \"/out/UserApp.bin\" 最多只能 2147483647 字节，压缩后的内容已达 2147483600 字节，已停止生成"},
        ReasonCase{Counted(FailureKind::PathTooLong, "/x", &FailureFacts::length, 300, &FailureFacts::limit, 251),
                   "路径 \"/x\" 长 300 字节，最多只能 251 字节（临时文件还要在它后面加上 \"tmp~\"）"},
        ReasonCase{{FailureKind::ImageIsSource, "/src/app.bin"},
                   "镜像路径指向源文件 \"/src/app.bin\"，生成镜像会覆盖它"},
        ReasonCase{{FailureKind::LeftoverTemporary, "/tmp/UserApp.bintmp~", "Operation not permitted"},
                   "无法删除上次任务留下的临时文件 \"/tmp/UserApp.bintmp~\"：Operation not permitted"},
        // Placeholders inside the path stay as they are.
        ReasonCase{{FailureKind::OpenFile, "/a/{path}{limit}", "Is a directory"},
                   "无法打开文件 \"/a/{path}{limit}\"：Is a directory"},
        ReasonCase{EntryFacts(FailureKind::VersionEntryClash, "D:\\old\\user_ver", "", "user_ver"),
                   "\"D:\\old\\user_ver\" 在镜像中名为 \"user_ver\"，与版本文件 \"./user_ver\" 冲突"},
        ReasonCase{EntryFacts(FailureKind::SameEntryPath, "/d1/a.txt", "/d2/a.txt", "a.txt"),
                   "\"/d1/a.txt\" 和 \"/d2/a.txt\" 在镜像中都是 \"a.txt\"，解包后只会留下一个"},
        ReasonCase{EntryFacts(FailureKind::EntryBelowFile, "/x/cfg", "/y/cfg/a", "cfg"),
                   "\"/x/cfg\" 在镜像中是文件 \"cfg\"，而 \"/y/cfg/a\" 要把它当作文件夹"},
        // Placeholders inside the second path and the name stay as they are.
        ReasonCase{EntryFacts(FailureKind::SameEntryPath, "{other}", "{name}", "{path}"),
                   "\"{other}\" 和 \"{name}\" 在镜像中都是 \"{path}\"，解包后只会留下一个"},
        ReasonCase{Failure::ListHeader("/r/发布.zlist").facts(),
                   "\"/r/发布.zlist\" 不是发布列表：第一行应当是 \"zandrel-list 1\""},
        ReasonCase{Failure::ListNotUtf8("/r.zlist", 3).facts(), "发布列表 \"/r.zlist\" 第 3 行不是 UTF-8 文本"},
        ReasonCase{Failure::ListUnknownLine("/r.zlist", 4, "files").facts(),
                   "发布列表 \"/r.zlist\" 第 4 行以 \"files\" 开头，应当是 image、version、folder 或 file"},
        ReasonCase{Failure::ListBadEscape("/r.zlist", 5, "\\q").facts(),
                   "发布列表 \"/r.zlist\" 第 5 行的转义 \"\\q\" 不正确（只能写 \\\\ 或 \\xHH，不能是 \\x00）"},
        ReasonCase{Failure::ListControlCharacter("/r.zlist", 6, "\\x09").facts(),
                   "发布列表 \"/r.zlist\" 第 6 行含有控制字符 \\x09，应当写成 \\xHH"},
        ReasonCase{Failure::ListRepeatedLine("/r.zlist", 7, "image").facts(),
                   "发布列表 \"/r.zlist\" 第 7 行是第二个 \"image\" 行"},
        ReasonCase{Failure::ListEmptyPath("/r.zlist", 8, "folder").facts(),
                   "发布列表 \"/r.zlist\" 第 8 行的 \"folder\" 没有给出路径"},
        ReasonCase{Failure::ReplaceList("/r.zlist", "/r.zlisttmp~", "Is a directory").facts(),
                   "无法用保存的列表替换 \"/r.zlist\"：Is a directory"},
        // The facts of no failure still read as a sentence.
        ReasonCase{{FailureKind::Other, "", ""}, "出现错误"}));

struct CauseCase {
    const char* name;
    SystemError error;
    std::string words;  // what the sentence says after "："
};

class CommonCauseTest : public testing::TestWithParam<CauseCase> {};

// The common causes read the same in Chinese whichever system reported
// them; what the catalog does not know keeps the system's own words.
TEST_P(CommonCauseTest, SaidInTheDialogsWords) {
    const CauseCase& c = GetParam();
    const std::string reason =
        FailureReason(Status::Failed(FailureFacts{FailureKind::OpenImage, "D:\\out\\UserApp.bin", c.error}));
    EXPECT_EQ(reason, "无法写入镜像文件 \"D:\\out\\UserApp.bin\"：" + c.words);
}

SystemError Errno(int code) {
    return ErrnoError(code);
}
// The system's own words for these codes do not matter here: only the code does.
SystemError Windows(std::uint32_t code) {
    return SystemError(ErrorSource::Windows, code, "in the system's words");
}

// errno values as this system numbers them: the test runs on Linux and,
// with the Windows runtime's numbers, on Windows.
INSTANTIATE_TEST_SUITE_P(Errno, CommonCauseTest,
                         testing::Values(CauseCase{"not_found", Errno(ENOENT), "找不到该文件或文件夹"},
                                         CauseCase{"access_denied", Errno(EACCES), "没有访问权限"},
                                         CauseCase{"not_permitted", Errno(EPERM), "没有访问权限"},
                                         CauseCase{"read_only_disk", Errno(EROFS), "磁盘是只读的"},
                                         CauseCase{"disk_full", Errno(ENOSPC), "磁盘空间不足"},
                                         CauseCase{"name_too_long", Errno(ENAMETOOLONG), "文件名或路径太长"},
                                         CauseCase{"in_use", Errno(EBUSY), "文件正被其他程序使用"},
                                         CauseCase{"not_a_folder", Errno(ENOTDIR), "路径中有一部分不是文件夹"},
                                         CauseCase{"a_folder", Errno(EISDIR), "这是文件夹，不是文件"},
                                         CauseCase{"too_many_open", Errno(EMFILE), "打开的文件太多"},
                                         CauseCase{"out_of_memory", Errno(ENOMEM), "内存不足"},
                                         CauseCase{"device_error", Errno(EIO), "读写设备时出错"},
                                         CauseCase{"too_large", Errno(EFBIG), "文件超出了文件系统允许的大小"},
                                         // The rare rest: the system's words, as the C library gives them.
                                         CauseCase{"rare", Errno(EINVAL), std::strerror(EINVAL)}),
                         [](const testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Windows, CommonCauseTest,
                         testing::Values(CauseCase{"file_not_found", Windows(2), "找不到该文件或文件夹"},
                                         CauseCase{"path_not_found", Windows(3), "找不到该文件或文件夹"},
                                         CauseCase{"access_denied", Windows(5), "没有访问权限"},
                                         CauseCase{"read_only_file", Windows(6009), "文件是只读的"},
                                         CauseCase{"write_protected", Windows(19), "磁盘是只读的"},
                                         CauseCase{"disk_full", Windows(112), "磁盘空间不足"},
                                         CauseCase{"handle_disk_full", Windows(39), "磁盘空间不足"},
                                         CauseCase{"name_too_long", Windows(206), "文件名或路径太长"},
                                         CauseCase{"sharing_violation", Windows(32), "文件正被其他程序使用"},
                                         CauseCase{"lock_violation", Windows(33), "文件正被其他程序使用"},
                                         CauseCase{"invalid_name", Windows(123), "文件名或路径的写法不正确"},
                                         CauseCase{"not_ready", Windows(21), "设备未就绪"},
                                         CauseCase{"no_drive", Windows(15), "找不到该驱动器"},
                                         CauseCase{"no_network_path", Windows(53), "找不到网络路径"},
                                         // The rare rest: the system's words.
                                         CauseCase{"rare", Windows(1450), "in the system's words"},
                                         // Words that came without a code, such as a library's, stay as they are.
                                         CauseCase{"words_alone", SystemError("Pathname too long"),
                                                   "Pathname too long"}),
                         [](const testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

// The core keeps the system's code beside its words.
TEST(SystemErrorTest, CodeBesideTheWords) {
    const SystemError error = ErrnoError(ENOENT);
    EXPECT_EQ(error.source, ErrorSource::Errno);
    EXPECT_EQ(error.code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(error.text, std::strerror(ENOENT));
    const Status failure = Failure::System(FailureKind::ReadFile, Action::Read, "/a/b", error);
    // The command-line tool keeps the system's English.
    EXPECT_EQ(failure.message(), std::string("cannot read \"/a/b\": ") + std::strerror(ENOENT));
    EXPECT_EQ(failure.facts().error.code, static_cast<std::uint32_t>(ENOENT));
#ifdef _WIN32
    const SystemError windows = WindowsError(5);
    EXPECT_EQ(windows.source, ErrorSource::Windows);
    EXPECT_EQ(windows.code, 5u);
    EXPECT_FALSE(windows.text.empty());
#endif
}

// A temporary file left behind after a failure gets a sentence of its own.
TEST(FailureReasonsTest, TemporaryFileLeftBehindIsSaidToo) {
    const Status failure = Status::Failed(FailureFacts{FailureKind::ReadFile, "/src/app.bin", "Permission denied"})
                               .FollowedBy(Status::Failed(FailureFacts{FailureKind::RemoveTemporary,
                                                                       "/out/UserApp.bintmp~", ErrnoError(EROFS)}));
    EXPECT_EQ(FailureReason(failure),
              "无法读取文件 \"/src/app.bin\"：Permission denied\n"
              "无法删除临时文件 \"/out/UserApp.bintmp~\"：磁盘是只读的");
}

}  // namespace

}  // namespace zandrel
