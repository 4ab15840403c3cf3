#include "ui/failure_reasons.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/temporary_suffix.h"

namespace zandrel {

namespace {

// {path} stands for the subject, {other} for the second path, {name} for the
// name inside the payload, {length}, {limit}, {sizeWhenAdded}, {bytesRead}
// and {count} for the figures of those names, {suffix} for what the
// temporary path adds to the image path. The system's own text, when
// there is one, follows after a colon.
std::string_view Sentence(FailureKind kind) {
    switch (kind) {
        case FailureKind::Other:
            return "出现错误";
        case FailureKind::NoImagePath:
            return "没有给出镜像路径";
        case FailureKind::PathTooLong:
            return "路径 \"{path}\" 长 {length} 字节，最多只能 {limit} 字节（临时文件还要在它后面加上 \"{suffix}\"）";
        case FailureKind::VersionTextTooLong:
            return "版本号长 {length} 字节，最多只能 {limit} 字节";
        case FailureKind::ReadFile:
            return "无法读取文件 \"{path}\"";
        case FailureKind::OpenFile:
            return "无法打开文件 \"{path}\"";
        case FailureKind::NotRegularFile:
            return "\"{path}\" 不是普通文件";
        case FailureKind::NotFolder:
            return "\"{path}\" 不是文件夹";
        case FailureKind::ListFolder:
            return "无法读取文件夹 \"{path}\"";
        case FailureKind::FileGrew:
            return "文件 \"{path}\" 在打包时变大了：添加时只有 {sizeWhenAdded} 字节";
        case FailureKind::FileShrank:
            return "文件 \"{path}\" 在打包时变小了：添加时有 {sizeWhenAdded} 字节，只读到 {bytesRead} 字节";
        case FailureKind::PackingItself:
            return "\"{path}\" 是正在写入的临时文件，不能打包";
        case FailureKind::TooManyFiles:
            return "文件超过 {limit} 个，一个镜像装不下（停在 \"{path}\"）";
        case FailureKind::NamesTooLong:
            return "文件名共占 {length} 字节，超过一个镜像能容纳的 {limit} 字节";
        case FailureKind::PayloadTooLarge:
            return "加入 \"{path}\" 后，镜像内容解包后将超过 {limit} 字节";
        case FailureKind::AddToArchive:
            return "无法把 \"{path}\" 写入归档";
        case FailureKind::CreateTemporary:
            return "无法创建临时文件 \"{path}\"";
        case FailureKind::WriteTemporary:
            return "无法写入临时文件 \"{path}\"";
        case FailureKind::Compress:
            return "无法压缩数据";
        case FailureKind::OutOfMemory:
            return "内存不足";
        case FailureKind::ImageBusy:
            return "另一个任务正在写入镜像 \"{path}\"";
        case FailureKind::OpenImage:
            return "无法写入镜像文件 \"{path}\"";
        case FailureKind::ImageNotFile:
            return "镜像路径 \"{path}\" 不是文件";
        case FailureKind::WriteImage:
            return "无法把镜像写入临时文件 \"{path}\"";
        case FailureKind::ReplaceImage:
            return "无法用新镜像替换 \"{path}\"";
        case FailureKind::RemoveTemporary:
            return "无法删除临时文件 \"{path}\"";
        case FailureKind::CloseFile:
            return "无法关闭文件 \"{path}\"";
        case FailureKind::VersionEntryClash:
            return "\"{path}\" 在镜像中名为 \"{name}\"，与版本文件 \"./user_ver\" 冲突";
        case FailureKind::SameEntryPath:
            return "\"{path}\" 和 \"{other}\" 在镜像中都是 \"{name}\"，解包后只会留下一个";
        case FailureKind::EntryBelowFile:
            return "\"{path}\" 在镜像中是文件 \"{name}\"，而 \"{other}\" 要把它当作文件夹";
        case FailureKind::ImageIsSource:
            return "镜像路径指向源文件 \"{path}\"，生成镜像会覆盖它";
        case FailureKind::LeftoverTemporary:
            return "无法删除上次任务留下的临时文件 \"{path}\"";
        case FailureKind::FileChanged:
            return "文件 \"{path}\" 在打包时被修改了，读到的内容可能新旧混杂";
        case FailureKind::TooManyFolderVisits:
            return "重复进入已走过的文件夹超过 {limit} 次，可能是链接反复指向同一些文件夹（停在 \"{path}\"）";
        case FailureKind::ImageTooLarge:
            return "镜像 \"{path}\" 最多只能 {limit} 字节，压缩后的内容已达 {length} 字节，已停止生成";
        case FailureKind::VersionNumberCount:
            return "版本号应当是四个数字或者不填，却给出了 {count} 个";
        case FailureKind::NoArchivePath:
            return "没有给出归档文件的路径";
        case FailureKind::PayloadUnreadable:
            return "无法读取镜像 \"{path}\" 中打包的内容";
        case FailureKind::Digest:
            return "无法计算 SHA-256 校验值";
        case FailureKind::ListHeader:
            return "\"{path}\" 不是发布列表：第一行应当是 \"zandrel-list 1\"";
        case FailureKind::ListNotUtf8:
            return "发布列表 \"{path}\" 第 {count} 行不是 UTF-8 文本";
        case FailureKind::ListUnknownLine:
            return "发布列表 \"{path}\" 第 {count} 行以 \"{name}\" 开头，应当是 image、version、folder 或 file";
        case FailureKind::ListBadEscape:
            return "发布列表 \"{path}\" 第 {count} 行的转义 \"{name}\" 不正确（只能写 \\\\ 或 \\xHH，不能是 \\x00）";
        case FailureKind::ListControlCharacter:
            return "发布列表 \"{path}\" 第 {count} 行含有控制字符 {name}，应当写成 \\xHH";
        case FailureKind::ListRepeatedLine:
            return "发布列表 \"{path}\" 第 {count} 行是第二个 \"{name}\" 行";
        case FailureKind::ListEmptyPath:
            return "发布列表 \"{path}\" 第 {count} 行的 \"{name}\" 没有给出路径";
        case FailureKind::ReplaceList:
            return "无法用保存的列表替换 \"{path}\"";
    }
    return "出现错误";
}

// The text a placeholder stands for; none for a name the facts do not have.
std::optional<std::string> Piece(std::string_view name, const FailureFacts& facts) {
    if (name == "path") return facts.subject;
    if (name == "other") return facts.other;
    if (name == "name") return facts.entryName;
    if (name == "length") return std::to_string(facts.length);
    if (name == "limit") return std::to_string(facts.limit);
    if (name == "sizeWhenAdded") return std::to_string(facts.sizeWhenAdded);
    if (name == "bytesRead") return std::to_string(facts.bytesRead);
    if (name == "count") return std::to_string(facts.count);
    if (name == "suffix") return std::string(kTemporarySuffix);
    return std::nullopt;
}

// One pass over the sentence, so a path that holds "{limit}" stays as it is.
std::string Filled(std::string_view sentence, const FailureFacts& facts) {
    std::string text;
    for (std::size_t at = 0; at < sentence.size();) {
        const std::size_t close = sentence[at] == '{' ? sentence.find('}', at) : std::string_view::npos;
        if (close != std::string_view::npos) {
            if (const auto piece = Piece(sentence.substr(at + 1, close - at - 1), facts)) {
                text += *piece;
                at = close + 1;
                continue;
            }
        }
        text += sentence[at++];
    }
    return text;
}

// The causes an operator meets now and then, said the same way whichever
// system reported them. The system's own words tell the rare rest.
constexpr std::string_view kNotFound = "找不到该文件或文件夹";
constexpr std::string_view kAccessDenied = "没有访问权限";
constexpr std::string_view kReadOnlyFile = "文件是只读的";
constexpr std::string_view kReadOnlyDisk = "磁盘是只读的";
constexpr std::string_view kDiskFull = "磁盘空间不足";
constexpr std::string_view kQuotaUsedUp = "磁盘配额已用完";
constexpr std::string_view kNameTooLong = "文件名或路径太长";
constexpr std::string_view kInUse = "文件正被其他程序使用";
constexpr std::string_view kNotAFolder = "路径中有一部分不是文件夹";
constexpr std::string_view kIsAFolder = "这是文件夹，不是文件";
constexpr std::string_view kBadName = "文件名或路径的写法不正确";
constexpr std::string_view kLinkLoop = "符号链接层数太多";
constexpr std::string_view kTooManyOpen = "打开的文件太多";
constexpr std::string_view kOutOfMemory = "内存不足";
constexpr std::string_view kDeviceError = "读写设备时出错";
constexpr std::string_view kFileTooLarge = "文件超出了文件系统允许的大小";
constexpr std::string_view kNotReady = "设备未就绪";
constexpr std::string_view kNoDrive = "找不到该驱动器";
constexpr std::string_view kNoNetworkPath = "找不到网络路径";

struct CodeCause {
    std::uint32_t code;
    std::string_view cause;
};

// errno values, as the C library of this system numbers them: the Windows
// runtime's differ from Linux's, and some exist on one system only.
constexpr CodeCause kErrnoCauses[] = {
    {ENOENT, kNotFound},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EROFS, kReadOnlyDisk},
    {ENOSPC, kDiskFull},
#ifdef EDQUOT
    {EDQUOT, kQuotaUsedUp},
#endif
    {ENAMETOOLONG, kNameTooLong},
    {EBUSY, kInUse},
#ifdef ETXTBSY
    {ETXTBSY, kInUse},
#endif
    {ENOTDIR, kNotAFolder},
    {EISDIR, kIsAFolder},
#ifdef ELOOP
    {ELOOP, kLinkLoop},
#endif
    {EMFILE, kTooManyOpen},
    {ENFILE, kTooManyOpen},
    {ENOMEM, kOutOfMemory},
    {EIO, kDeviceError},
    {EFBIG, kFileTooLarge},
};

// Windows error codes (winerror.h), the same on every Windows.
constexpr CodeCause kWindowsCauses[] = {
    {2, kNotFound},         // ERROR_FILE_NOT_FOUND
    {3, kNotFound},         // ERROR_PATH_NOT_FOUND
    {4, kTooManyOpen},      // ERROR_TOO_MANY_OPEN_FILES
    {5, kAccessDenied},     // ERROR_ACCESS_DENIED
    {8, kOutOfMemory},      // ERROR_NOT_ENOUGH_MEMORY
    {14, kOutOfMemory},     // ERROR_OUTOFMEMORY
    {15, kNoDrive},         // ERROR_INVALID_DRIVE
    {19, kReadOnlyDisk},    // ERROR_WRITE_PROTECT
    {21, kNotReady},        // ERROR_NOT_READY
    {23, kDeviceError},     // ERROR_CRC
    {32, kInUse},           // ERROR_SHARING_VIOLATION
    {33, kInUse},           // ERROR_LOCK_VIOLATION
    {39, kDiskFull},        // ERROR_HANDLE_DISK_FULL
    {53, kNoNetworkPath},   // ERROR_BAD_NETPATH
    {67, kNoNetworkPath},   // ERROR_BAD_NET_NAME
    {111, kNameTooLong},    // ERROR_BUFFER_OVERFLOW: "The file name is too long."
    {112, kDiskFull},       // ERROR_DISK_FULL
    {123, kBadName},        // ERROR_INVALID_NAME
    {206, kNameTooLong},    // ERROR_FILENAME_EXCED_RANGE
    {223, kFileTooLarge},   // ERROR_FILE_TOO_LARGE
    {267, kNotAFolder},     // ERROR_DIRECTORY
    {1117, kDeviceError},   // ERROR_IO_DEVICE
    {1224, kInUse},         // ERROR_USER_MAPPED_FILE
    {1295, kQuotaUsedUp},   // ERROR_DISK_QUOTA_EXCEEDED
    {1921, kLinkLoop},      // ERROR_CANT_RESOLVE_FILENAME
    {6009, kReadOnlyFile},  // ERROR_FILE_READ_ONLY
};

template <std::size_t N>
std::string_view CauseOf(const CodeCause (&causes)[N], std::uint32_t code) {
    for (const CodeCause& known : causes) {
        if (known.code == code) return known.cause;
    }
    return {};
}

// What the system reported, in the dialog's words when it is a common
// cause, else in the system's own.
std::string SystemWords(const SystemError& error) {
    std::string_view cause;
    if (error.source == ErrorSource::Errno) cause = CauseOf(kErrnoCauses, error.code);
    if (error.source == ErrorSource::Windows) cause = CauseOf(kWindowsCauses, error.code);
    return cause.empty() ? error.text : std::string(cause);
}

// One failure's sentence; `own` is said after a colon when there is any.
std::string Told(const FailureFacts& facts, const std::string& own) {
    std::string sentence = Filled(Sentence(facts.kind), facts);
    if (!own.empty()) sentence += "：" + own;
    return sentence;
}

}  // namespace

std::string FailureReason(const Status& failure) {
    const FailureFacts& facts = failure.facts();
    std::string reason = Told(facts, SystemWords(facts.error));
    // A temporary file that could not be removed afterwards is said too.
    if (const auto& following = failure.followingFacts())
        reason += "\n" + Told(*following, SystemWords(following->error));
    return reason;
}

}  // namespace zandrel
