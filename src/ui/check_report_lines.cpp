#include "ui/check_report_lines.h"

#include <cstddef>

#include "base/path_separator.h"
#include "base/text_escape.h"
#include "image/version_text.h"

namespace zandrel {

namespace {

const char* TypeText(PayloadEntryType type) {
    switch (type) {
        case PayloadEntryType::File:
            return "文件";
        case PayloadEntryType::Directory:
            return "文件夹";
        case PayloadEntryType::Other:
            return "其他";
    }
    return "其他";
}

// "头部 CRC、数据 CRC": the Chinese names of the checks that did not pass,
// or with `warnings` of those that ended with a warning.
std::string CheckList(const ImageReport& report, bool warnings) {
    std::string names;
    for (const ImageCheck& check : report.checks) {
        const bool wanted = warnings ? check.verdict == CheckVerdict::Warning
                                     : check.verdict != CheckVerdict::Passed && check.verdict != CheckVerdict::Warning;
        if (!wanted) continue;
        if (!names.empty()) names += "、";
        names += CheckNameText(check.name);
    }
    return names;
}

// The path escaped name by name: its separators stay single, so that a
// Windows path reads as the operator typed it.
std::string ShownPath(const std::string& path) {
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(kPathSeparator, start);
        shown += EscapeForTerminal(std::string_view(path).substr(start, end - start));
        if (end == std::string::npos) break;
        shown += kPathSeparator;
        start = end + 1;
    }
    return shown;
}

}  // namespace

std::string CheckNameText(std::string_view name) {
    static const struct {
        std::string_view name;
        const char* text;
    } kNames[] = {
        {kCheckLength, "文件长度"},
        {kCheckMagic, "魔数"},
        {kCheckMarker, "标记"},
        {kCheckReserved, "保留字节"},
        {kCheckPayloadLength, "载荷长度"},
        {kCheckDataLength, "数据长度"},
        {kCheckTrailer, "尾标"},
        {kCheckHeaderCrc, "头部 CRC"},
        {kCheckDataCrc, "数据 CRC"},
        {kCheckCompression, "载荷压缩"},
        {kCheckGzipTrailer, "gzip 尾部"},
        {kCheckTrailingBytes, "多余字节"},
        {kCheckFormat, "载荷格式"},
        {kCheckVersionEntry, "版本条目"},
        {kCheckEntryTypes, "条目类型"},
        {kCheckEntryModes, "条目权限"},
        {kCheckEntryNames, "条目名称"},
        {kCheckUniqueNames, "名称不重复"},
        {kCheckVersionKept, "版本条目不被覆盖"},
        {kCheckEntries, "载荷条目"},
        {kCheckArchiveEnd, "归档结尾"},
        {kCheckVersionNumbers, "版本号一致"},
    };
    for (const auto& known : kNames) {
        if (known.name == name) return known.text;
    }
    return EscapeForTerminal(name);
}

std::string VerdictText(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::Passed:
            return "通过";
        case CheckVerdict::Failed:
            return "失败";
        case CheckVerdict::NotChecked:
            return "未检查";
        case CheckVerdict::Warning:
            return "警告";
    }
    return "未检查";
}

std::vector<std::string> CheckReportLines(const std::string& path, const ImageReport& report) {
    std::vector<std::string> lines;
    lines.push_back("镜像：" + ShownPath(path));
    lines.push_back("长度：" + std::to_string(report.fileLength) + " 字节");
    lines.push_back("版本号：" + (report.headerPresent ? VersionNumbersText(report.version) : std::string("无")));
    const PayloadListing& payload = report.payload;
    if (report.payloadListed && payload.versionEntryFirst) {
        std::string shown = "版本文本：\"" + EscapeForTerminal(payload.versionText) + "\"";
        if (!payload.versionTextComplete) shown += "（不完整）";
        lines.push_back(shown);
    } else {
        lines.push_back("版本文本：无");
    }
    if (!report.sound()) {
        lines.push_back("结论：镜像有误，未通过：" + CheckList(report, false));
    } else if (const std::string warnings = CheckList(report, true); !warnings.empty()) {
        lines.push_back("结论：镜像完好，有警告：" + warnings);
    } else {
        lines.push_back("结论：镜像完好");
    }

    lines.push_back("检查：" + std::to_string(report.checks.size()) + " 项");
    for (const ImageCheck& check : report.checks) {
        lines.push_back("  " + VerdictText(check.verdict) + "  " + CheckNameText(check.name) + "：" +
                        EscapeForTerminal(check.detail));
    }

    if (report.payloadListed) {
        lines.push_back("条目：" + std::to_string(payload.entries.size()) + " 个");
        for (const PayloadEntryInfo& entry : payload.entries) {
            lines.push_back("  " + std::string(TypeText(entry.type)) + "  " + std::to_string(entry.size) + " 字节  " +
                            EscapeForTerminal(entry.name));
        }
    } else {
        lines.push_back("条目：无法读出");
    }
    return lines;
}

}  // namespace zandrel
