#include "ui/failure_reasons.h"

#include <string_view>

using zandrel::FailureKind;

namespace {

// {path} stands for the subject, {0} and {1} for the figures. The system's
// own text, when there is one, follows after a colon.
std::string_view Sentence(FailureKind kind) {
    switch (kind) {
    case FailureKind::Other:
        return "出现错误";
    case FailureKind::NoImagePath:
        return "没有给出镜像路径";
    case FailureKind::PathTooLong:
        return "路径 \"{path}\" 长 {0} 字节，最多只能 {1} 字节（临时文件还要在它后面加上 \"tmp~\"）";
    case FailureKind::VersionTextTooLong:
        return "版本号长 {0} 字节，最多只能 {1} 字节";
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
        return "文件 \"{path}\" 在打包时变大了：添加时只有 {0} 字节";
    case FailureKind::FileShrank:
        return "文件 \"{path}\" 在打包时变小了：添加时有 {0} 字节，只读到 {1} 字节";
    case FailureKind::PackingItself:
        return "\"{path}\" 是正在写入的临时文件，不能打包";
    case FailureKind::TooManyFiles:
        return "文件超过 {0} 个，一个镜像装不下（停在 \"{path}\"）";
    case FailureKind::NamesTooLong:
        return "文件名共占 {0} 字节，超过一个镜像能容纳的 {1} 字节";
    case FailureKind::PayloadTooLarge:
        return "加入 \"{path}\" 后，镜像内容解包后将超过 {0} 字节";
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
    case FailureKind::BuildImage:
        return "无法用临时文件 \"{path}\" 生成镜像";
    case FailureKind::ReplaceImage:
        return "无法用新镜像替换 \"{path}\"";
    case FailureKind::RemoveTemporary:
        return "无法删除临时文件 \"{path}\"";
    case FailureKind::CloseFile:
        return "无法关闭文件 \"{path}\"";
    }
    return "出现错误";
}

// One pass over the sentence, so a path that holds "{0}" stays as it is.
std::string Filled(std::string_view sentence, const zandrel::FailureFacts& facts) {
    std::string text;
    for (std::size_t at = 0; at < sentence.size();) {
        const std::string_view rest = sentence.substr(at);
        if (rest.starts_with("{path}")) {
            text += facts.subject;
            at += 6;
        } else if (rest.starts_with("{0}") || rest.starts_with("{1}")) {
            text += std::to_string(facts.figures[rest[1] == '0' ? 0 : 1]);
            at += 3;
        } else {
            text += sentence[at++];
        }
    }
    return text;
}

// One failure's sentence; `own` is said after a colon when there is any.
std::string Told(const zandrel::FailureFacts& facts, const std::string& own) {
    std::string sentence = Filled(Sentence(facts.kind), facts);
    if (!own.empty()) sentence += "：" + own;
    return sentence;
}

}  // namespace

std::string FailureReason(const zandrel::Status& failure) {
    const zandrel::FailureFacts& facts = failure.facts();
    // A failure of no known kind has only its message to tell.
    std::string reason = Told(facts, facts.kind == FailureKind::Other ? failure.message() : facts.systemText);
    // A temporary file that could not be removed afterwards is said too.
    if (const auto& following = failure.followingFacts()) reason += "\n" + Told(*following, following->systemText);
    return reason;
}
