/*
 * Turns the result of an image check into Chinese text, one string per line of a list.
 * CheckReportLines sets the order: the image's own data, the overall outcome, the checks, then the
 * payload entries. For a check it joins VerdictText, CheckNameText and CheckDetailText; the last
 * asks NotCheckedText about a check that was not made, and otherwise calls the function that
 * kDetails holds under the check's name. kNames and kDetails are both keyed by the kCheck
 * constants, so a new check needs a row in each. Nothing here reads the image or keeps results
 * between calls.
 */
#include "ui/check_report_lines.h"

#include <cstddef>

#include "base/byte_order.h"
#include "base/path_separator.h"
#include "base/text.h"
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
    // Reached only by a value outside the enumerators, which is then shown like Other.
    return "其他";
}

// How many checks ended with `verdict`.
std::size_t Counted(const ImageReport& report, bool (*wanted)(CheckVerdict)) {
    std::size_t count = 0;
    for (const ImageCheck& check : report.checks) {
        // The predicate, not a single verdict, decides what counts, so one call can cover both
        // Failed and NotChecked.
        if (wanted(check.verdict)) ++count;
    }
    return count;
}

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + " 字节";
}

// Magic and trailer: the bytes found, and after a failure those expected.
std::string MagicText(const std::uint8_t (&found)[4], CheckVerdict verdict) {
    std::uint8_t expected[4];
    // The constant is laid out as little-endian bytes so that it can be set beside the bytes
    // found: a value of 0x01020304 would give 04, 03, 02, 01.
    StoreLittleEndian32(expected, kImageMagic);
    if (verdict == CheckVerdict::Passed) return HexBytes(found, 4);
    return "读到 " + HexBytes(found, 4) + "，应为 " + HexBytes(expected, 4);
}

std::string CrcText(std::uint32_t stored, std::uint32_t computed, CheckVerdict verdict) {
    // When the check passed, the stored and computed values agree, so one of them is enough.
    if (verdict == CheckVerdict::Passed) return Hex32(stored);
    return "存的是 " + Hex32(stored) + "，算出 " + Hex32(computed);
}

// Names read from the image, escaped and quoted: the first few, then how many in all.
class NameList {
public:
    void Add(const std::string& shown) {
        // The count goes on rising after the third name, though names_ no longer grows, because
        // Text() needs the full number. The separator goes before each name but the first.
        if (count_++ < kNamed) names_ += (names_.empty() ? "" : "、") + shown;
    }
    void AddName(const std::string& name) { Add("\"" + EscapeForTerminal(name) + "\""); }
    std::string Text() const {
        // With no names the text is empty, colon included, so callers can append it without a
        // test. Three names are listed as they are; with five, the first three are followed by " 等
        // 5 个".
        if (count_ == 0) return "";
        return "：" + names_ + (count_ > kNamed ? " 等 " + std::to_string(count_) + " 个" : "");
    }

private:
    static constexpr std::size_t kNamed = 3;
    std::size_t count_ = 0;
    std::string names_;
};

std::string NotRegularNames(const ImageReport& report) {
    NameList names;
    for (const PayloadEntryInfo& entry : report.payload.entries) {
        if (entry.type != PayloadEntryType::File) names.AddName(entry.name);
    }
    return names.Text();
}

std::string OddModeNames(const ImageReport& report) {
    NameList names;
    for (const PayloadEntryInfo& entry : report.payload.entries) {
        // Add is used here instead of AddName because the octal mode has to stand outside the
        // quotes around the name.
        if (entry.permissions != kEntryPermissions)
            names.Add("\"" + EscapeForTerminal(entry.name) + "\" " + Octal(entry.permissions));
    }
    return names.Text();
}

// The names that fail the name check (`absolute` false) or warn of it (true).
std::string BadNames(const ImageReport& report, bool absolute) {
    NameList names;
    const std::vector<PayloadEntryInfo>& entries = report.payload.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        const EntryNameFault fault = FaultOfEntryName(name);
        // An absolute name only brings a warning, so it is left out of the list of failing names;
        // each faulty name belongs to just one of the two lists.
        if (absolute ? fault == EntryNameFault::Absolute
                     : fault != EntryNameFault::None && fault != EntryNameFault::Absolute) {
            if (name.empty()) {
                // An empty name would show as a bare pair of quotes, so the entry's position is
                // given instead, counted from 1: index 2 reads "条目 3".
                names.Add("条目 " + std::to_string(i + 1));
            } else {
                names.AddName(name);
            }
        }
    }
    return names.Text();
}

std::string FirstEntryName(const ImageReport& report) {
    // front() may not be called on an empty vector.
    if (report.payload.entries.empty()) return "";
    return "：\"" + EscapeForTerminal(report.payload.entries.front().name) + "\"";
}

// Why a check was not made, from what the report holds.
std::string NotCheckedText(const ImageReport& report, std::string_view name) {
    const GzipMember& member = report.payload.gzipMember;
    // The order of the tests matters, as the first that fits gives the reason. A missing header is
    // asked about before payloadListed, so that the header's own fields get the more exact answer;
    // other checks fall through to the next line.
    if (!report.headerPresent && (name == kCheckMagic || name == kCheckMarker || name == kCheckReserved ||
                                  name == kCheckPayloadLength || name == kCheckDataLength || name == kCheckHeaderCrc)) {
        return "文件比头部短";
    }
    if (!report.payloadListed) return "文件长度不对，数据未读";
    // These three checks depend on the gzip stream. The reasons run from the widest to the
    // narrowest: no gzip at all, too much data unpacked, entries not read to their end (for the
    // archive end only), stream not read to its end. The last return is what remains when the
    // stream did reach its end.
    if (name == kCheckGzipTrailer || name == kCheckTrailingBytes || name == kCheckArchiveEnd) {
        if (!report.payload.gzip) return "载荷不是 gzip";
        if (member.end == GzipMemberEnd::TooLarge) return "gzip 流解压后超过上限";
        if (name == kCheckArchiveEnd && !report.payload.endReached) return "条目未读到结尾";
        if (member.end != GzipMemberEnd::Reached) return "gzip 流未读到结尾";
        return "条目超出 gzip 流的结尾";
    }
    // From here on the payload was listed, so the reason lies in its entries. The final return
    // serves the checks that have no reason of their own here.
    if (name == kCheckVersionKept) return "第一个条目不是 ./user_ver";
    if (name == kCheckVersionNumbers) return "没有完整的 ./user_ver 可比较";
    return "前面的检查未通过";
}

std::string GzipTrailerText(const ImageReport& report, CheckVerdict verdict) {
    const GzipMember& member = report.payload.gzipMember;
    if (verdict == CheckVerdict::Passed) {
        return "CRC-32 " + Hex32(member.storedCrc) + "，长度 " + Bytes(member.storedLength);
    }
    // The CRC and length are compared only for a stream that reached its end; otherwise this one
    // phrase replaces the figures.
    if (member.end != GzipMemberEnd::Reached) return "gzip 流损坏或不完整";
    std::string found;
    if (!member.crcMatches()) {
        found = "存的 CRC-32 是 " + Hex32(member.storedCrc) + "，算出 " + Hex32(member.computedCrc);
    }
    if (!member.lengthMatches()) {
        // Both faults can hold at once and are then joined by "；". The std::string is needed
        // because two plain character pointers cannot be added.
        found += (found.empty() ? "" : "；") + std::string("存的长度是 ") + Bytes(member.storedLength) + "，解压出 " +
                 Bytes(member.unpackedBytes);
    }
    return found;
}

std::string VersionNumbersDetail(const ImageReport& report, CheckVerdict verdict) {
    if (verdict == CheckVerdict::Passed) return VersionNumbersText(report.version);
    std::vector<std::int32_t> numbers;
    // The numbers start at zero and stay so when the version text does not parse. The copy below
    // relies on ParseVersionText giving no more than kVersionCount numbers.
    std::int32_t expected[kVersionCount] = {};
    if (ParseVersionText(report.payload.versionText, numbers)) {
        std::copy(numbers.begin(), numbers.end(), expected);
    }
    return "头部为 " + VersionNumbersText(report.version) + "，./user_ver 给出 " + VersionNumbersText(expected);
}

// The Chinese detail of each check: composed from the report's fields, or
// a phrase per verdict followed by the names it concerns.
struct DetailRow {
    std::string_view name;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it, and
    // named functions such as GzipTrailerText fit as well. The verdict passed in is never
    // NotChecked, since CheckDetailText deals with that first.
    std::string (*detail)(const ImageReport& report, CheckVerdict verdict);
};

// Rows are found by name, so their order has no effect on the window; the lines follow the order
// of report.checks.
const DetailRow kDetails[] = {
    {kCheckLength,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return Bytes(r.fileLength);
         // A failed length is either too short for header and trailer or, in every other case,
         // reported as above the maximum.
         if (r.fileLength < kImageOverhead)
             return Bytes(r.fileLength) + "，短于头部加尾标（" + Bytes(kImageOverhead) + "）";
         return Bytes(r.fileLength) + "，超过镜像的最大长度（" + Bytes(kMaxImageLength) + "）";
     }},
    {kCheckMagic, [](const ImageReport& r, CheckVerdict v) { return MagicText(r.magic, v); }},
    {kCheckMarker,
     [](const ImageReport& r, CheckVerdict v) {
         const std::string found = "0x" + HexBytes(&r.marker, 1);
         return v == CheckVerdict::Passed ? found : "读到 " + found + "，应为 0x" + HexBytes(&kHeaderMarker, 1);
     }},
    {kCheckReserved,
     [](const ImageReport& r, CheckVerdict v) {
         // The literal is wrapped because all returns of a lambda without a stated return type
         // must have the same type.
         if (v == CheckVerdict::Passed) return std::string("全为 0");
         return std::to_string(r.reservedNonZero) + " 个不为 0，第一个在偏移 " + std::to_string(r.reservedFirstOffset) +
                "（0x" + HexBytes(&r.reservedFirstValue, 1) + "）";
     }},
    {kCheckPayloadLength,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return Bytes(r.payloadLength);
         // The room left for the payload is the file less header and trailer. The lengths are
         // unsigned, so a shorter file would wrap round to a huge number; it is shown as 0.
         const std::uint64_t holds = r.fileLength >= kImageOverhead ? r.fileLength - kImageOverhead : 0;
         return "头部写 " + Bytes(r.payloadLength) + "，文件中有 " + Bytes(holds);
     }},
    {kCheckDataLength,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return Bytes(r.dataLength);
         // Widened to 64 bits before adding, so that a payload length near the 32-bit limit does
         // not wrap. A payload of 100 bytes calls for a data length of 104.
         return "头部写 " + Bytes(r.dataLength) + "，应为 " +
                Bytes(std::uint64_t{r.payloadLength} + kImageTrailerSize) + "（载荷长度 + 4）";
     }},
    {kCheckTrailer, [](const ImageReport& r, CheckVerdict v) { return MagicText(r.trailer, v); }},
    {kCheckHeaderCrc,
     [](const ImageReport& r, CheckVerdict v) { return CrcText(r.headerCrc, r.computedHeaderCrc, v); }},
    {kCheckDataCrc,
     [](const ImageReport& r, CheckVerdict v) {
         const std::string text = CrcText(r.dataCrc, r.computedDataCrc, v);
         if (v == CheckVerdict::Passed) return text;
         // The range is given only on failure, to show which bytes the computed value covers.
         return text + "（从偏移 " + std::to_string(kImageHeaderSize) + " 起的 " + Bytes(r.dataCrcBytes) + "）";
     }},
    {kCheckCompression,
     [](const ImageReport&, CheckVerdict v) {
         return std::string(v == CheckVerdict::Passed ? "gzip" : "载荷不是 gzip 压缩的");
     }},
    {kCheckGzipTrailer, GzipTrailerText},
    {kCheckTrailingBytes,
     [](const ImageReport& r, CheckVerdict v) {
         const GzipMember& member = r.payload.gzipMember;
         if (v == CheckVerdict::Passed) return std::string("gzip 流之后没有多余字节");
         // The offset counts from the start of the payload, not of the file. With memberBytes 500
         // and bytesAfter 12, the line tells of 12 extra bytes after a stream that ends at 500.
         return "gzip 流之后多出 " + Bytes(member.bytesAfter) + "（gzip 流在载荷偏移 " +
                std::to_string(member.memberBytes) + " 处结束）";
     }},
    {kCheckFormat,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return std::string("ustar");
         // An empty list means that no tar entry could be read at all, which is told apart from
         // entries with the wrong kind of header.
         return std::string(r.payload.entries.empty() ? "读不出 tar 条目" : "有条目的头部不是 ustar 格式");
     }},
    {kCheckVersionEntry,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return std::string("./user_ver 在最前");
         if (r.payload.entries.empty()) return std::string("没有条目，应以 ./user_ver 开头");
         return "第一个条目不是普通文件 ./user_ver" + FirstEntryName(r);
     }},
    {kCheckEntryTypes,
     [](const ImageReport& r, CheckVerdict v) {
         return v == CheckVerdict::Passed ? std::string("都是普通文件") : "有条目不是普通文件" + NotRegularNames(r);
     }},
    {kCheckEntryModes,
     [](const ImageReport& r, CheckVerdict v) {
         return v == CheckVerdict::Passed ? std::string("都是 0644") : "有条目的权限不是 0644" + OddModeNames(r);
     }},
    {kCheckEntryNames,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return std::string("都是相对路径，不含 ..");
         // The verdict picks the list. If the check failed, absolute names in the same image are
         // not mentioned, only those that made it fail.
         if (v == CheckVerdict::Warning) return "有绝对路径（打包文件夹 / 所得）" + BadNames(r, true);
         return "有名称会解包到文件夹之外或不指向文件" + BadNames(r, false);
     }},
    {kCheckUniqueNames,
     [](const ImageReport&, CheckVerdict v) {
         return std::string(v == CheckVerdict::Passed ? "没有两个条目解包到同一处" : "有条目解包到同一处");
     }},
    {kCheckVersionKept,
     [](const ImageReport&, CheckVerdict v) {
         return std::string(v == CheckVerdict::Passed ? "没有其他条目解包到 ./user_ver 上"
                                                      : "有其他条目解包到 ./user_ver 上");
     }},
    {kCheckEntries,
     [](const ImageReport& r, CheckVerdict v) {
         if (v == CheckVerdict::Passed) return std::to_string(r.payload.entries.size()) + " 个条目，读到结尾";
         return std::string("条目未能读完");
     }},
    {kCheckArchiveEnd,
     [](const ImageReport&, CheckVerdict v) {
         return std::string(v == CheckVerdict::Passed ? "两个全零块，之后没有别的"
                                                      : "tar 流没有以两个全零块结尾，或其后还有数据");
     }},
    {kCheckVersionNumbers, VersionNumbersDetail},
};

// The path escaped name by name: its separators stay single, so that a
// Windows path reads as the operator typed it.
std::string ShownPath(const std::string& path) {
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(kPathSeparator, start);
        // For the last part end is npos, so the count is larger than what is left and substr stops
        // at the end of the text. With "/" as separator, "a/b" gives "a", the separator, then "b";
        // an empty path takes one pass and stays empty.
        shown += EscapeForTerminal(std::string_view(path).substr(start, end - start));
        // This test has to come before start is moved: npos + 1 is 0, and the loop would begin
        // again from the front.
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
    // The caller's name is compared by its text, not by its address, so any equal string finds the
    // row.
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

std::string CheckDetailText(const ImageReport& report, const ImageCheck& check) {
    // Handled before the table because the row functions treat whatever is not Passed as a fault
    // found, and would describe one for a check that never ran.
    if (check.verdict == CheckVerdict::NotChecked) return NotCheckedText(report, check.name);
    for (const DetailRow& row : kDetails) {
        if (row.name == check.name) return row.detail(report, check.verdict);
    }
    return "";  // a check this window does not know: its name and verdict say it all
}

std::vector<std::string> CheckReportLines(const std::string& path, const ImageReport& report) {
    std::vector<std::string> lines;
    lines.push_back("镜像：" + ShownPath(path));
    lines.push_back("长度：" + std::to_string(report.fileLength) + " 字节");
    lines.push_back("版本号：" + (report.headerPresent ? VersionNumbersText(report.version) : std::string("无")));
    const PayloadListing& payload = report.payload;
    // The text is shown only if the payload was listed and its first entry is the version entry;
    // an empty text then appears as empty quotes, unlike "无" below.
    if (report.payloadListed && payload.versionEntryFirst) {
        std::string shown = "版本文本：\"" + EscapeForTerminal(payload.versionText) + "\"";
        if (!payload.versionTextComplete) shown += "（不完整）";
        lines.push_back(shown);
    } else {
        lines.push_back("版本文本：无");
    }
    // Counts only, so that the line fits the window; the lines of the checks name them.
    const std::size_t failed =
        Counted(report, [](CheckVerdict v) { return v == CheckVerdict::Failed || v == CheckVerdict::NotChecked; });
    const std::size_t warned = Counted(report, [](CheckVerdict v) { return v == CheckVerdict::Warning; });
    // The outcome rests on report.sound(), not on the counts; warnings are mentioned only for a
    // sound image.
    if (!report.sound()) {
        lines.push_back("结论：镜像有误，" + std::to_string(failed) + " 项检查未通过");
    } else if (warned > 0) {
        lines.push_back("结论：镜像完好，" + std::to_string(warned) + " 项警告");
    } else {
        lines.push_back("结论：镜像完好");
    }

    lines.push_back("检查：" + std::to_string(report.checks.size()) + " 项");
    for (const ImageCheck& check : report.checks) {
        // A passed length check of 2048 bytes reads "  通过  文件长度：2048 字节".
        lines.push_back("  " + VerdictText(check.verdict) + "  " + CheckNameText(check.name) + "：" +
                        CheckDetailText(report, check));
    }

    // A payload that was listed but has no entries shows "0 个", which differs from one that could
    // not be listed.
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
