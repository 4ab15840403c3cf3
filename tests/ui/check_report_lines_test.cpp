// The check window's Chinese details, for every check and verdict the image
// reader gives, from real images made and damaged in the test.
#include <archive.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "base/text.h"
#include "reader/image_bytes.h"
#include "ui/check_report_lines.h"

namespace zandrel {

namespace {

constexpr std::int32_t kVersion[kVersionCount] = {1, 2, 3, 4};

// Puts the header and trailer around the payload as it is given, well-formed or not. Damage done
// before this call is a fault of the payload; damage done to the result afterwards is a fault of
// the sealed image, such as a CRC that no longer matches.
std::string Sealed(const std::string& payload) {
    return SealImage(payload, kVersion);
}

// MakePayload adds ./user_ver itself, so this holds two entries, which is why the sound image is
// expected to report "2 个条目".
std::string SoundPayload() {
    return MakePayload("1.2.3.4", {{"a", "x"}});
}

// `bytes` gzip-compressed as they are, whatever they hold.
std::string Gzipped(const std::string& bytes) {
    // libarchive's raw format writes the bytes of its single entry without any archive header, so
    // the name "raw" is not stored and the gzip stream holds exactly `bytes`.
    return MakeArchive({{"raw", bytes}}, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP);
}

std::string Hex(std::uint32_t value) {
    return Hex32(value);
}

// One row of the table: an image, the check to look up in its report, and the verdict and text
// expected. Several rows may share an image, each looking at a different check.
struct DetailCase {
    const char* image;  // what the image is
    std::string bytes;
    std::string_view check;
    CheckVerdict verdict;
    std::string detail;  // the whole detail, or its start when `prefix`
    // Set where the detail goes on with values the row does not spell out, such as the CRC-32 of
    // the gzip stream.
    bool prefix = false;
    // Comes last so that a row can leave it out. A row that sets it has to give `prefix` as well,
    // as the ones ending in "false, tight" do.
    PayloadLimits limits = kPayloadLimits;
};

std::string VerdictName(CheckVerdict verdict) {
    return VerdictText(verdict);
}

// Works in three steps: build damaged images, run each row through the reader and CheckDetailText,
// then prove from the recorded pairs that no check was left without a row. A new check in the
// reader therefore needs rows here before the test passes again.
TEST(CheckReportLinesTest, EveryCheckAndVerdictHasAChineseDetail) {
    const std::string sound = Sealed(SoundPayload());
    // Built by a second call, so it has to come out the same as the payload inside `sound`: the
    // rows work out the expected lengths and offsets from its size.
    const std::string payload = SoundPayload();

    // The header fields, the trailer and both CRCs damaged at once.
    std::string header = sound;
    // Each change sets up one expected text. Here the first byte 0x27 becomes 0x26, which the
    // magic check must report as "26 05 20 11" against "27 05 20 11".
    header[0] = static_cast<char>(header[0] ^ 0x01);
    header[kMarkerOffset] = 0x65;
    // Two reserved bytes are set, this one and the last byte of the header, so the detail must
    // give the count 2 but name only the first, offset 30 with value 0x7F.
    header[30] = 0x7F;
    header[kImageHeaderSize - 1] = 0x01;
    // The sound value is the payload length plus 4 for the trailer. Adding 1 makes the header
    // claim payload + 5 bytes, and the row expects both numbers. The field is big-endian, so it is
    // loaded and stored through the byte order helpers.
    StoreBigEndian32(reinterpret_cast<std::uint8_t*>(&header[kDataLengthOffset]),
                     LoadBigEndian32(reinterpret_cast<const std::uint8_t*>(&header[kDataLengthOffset])) + 1);
    // Changes the trailer's last byte from 0x11 to 0x12. The data CRC covers the trailer too, as
    // its detail counts payload + 4 bytes from offset 188.
    header.back() = 0x12;
    // Fixed values replace both stored CRCs, so the rows can spell out the stored half of the text
    // with its leading zero.
    StoreBigEndian32(reinterpret_cast<std::uint8_t*>(&header[kHeaderCrcOffset]), 0x01020304);
    StoreBigEndian32(reinterpret_cast<std::uint8_t*>(&header[kDataCrcOffset]), 0x0A0B0C0D);
    // Inspected ahead of the table because the rows take the computed CRCs from this report. They
    // therefore test how the values are shown, not how they are calculated.
    const ImageReport headerReport = InspectBytes(header);

    std::string gzipCrc = payload;
    // A gzip stream ends with a 4-byte CRC-32 and a 4-byte length, so the eighth byte from the end
    // belongs to the CRC. The compressed data before it is untouched and still unpacks.
    gzipCrc[gzipCrc.size() - 8] = static_cast<char>(gzipCrc[gzipCrc.size() - 8] ^ 0x01);
    PayloadLimits tight = kPayloadLimits;
    // A single tar header block is 512 bytes, so a limit of 100 is passed before even the first
    // entry can be read, though the image itself is sound.
    tight.maxUnpackedBytes = 100;
    // A plain tar serves twice: sealed as it is for the payload that is not gzip, and with 512
    // more bytes behind it, then compressed, for data after the archive's end.
    const std::string tar =
        MakeArchive({{"./user_ver", "1.2.3.4"}, {"a", "x"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE);
    // Holds the same entries as `tar`, so the GNU tar row differs in format alone.
    const std::vector<MemberSpec> versionFirst{{"./user_ver", "1.2.3.4"}, {"a", "x"}};

    // Some texts follow from the entry order and from shortening. In "names that leave the
    // folder", ./user_ver is entry 1 and "../b" entry 2, so the entry without a name is shown as
    // "条目 3". In "odd modes" four entries are wrong, but three are named before "等 4 个". The
    // folder made as "dir" is read back as "dir/". For a 100-byte file the header checks give
    // "文件比头部短", while those needing the data give "文件长度不对，数据未读".
    const DetailCase cases[] = {
        // Sound: every check passed, the header's and the payload's facts shown.
        {"sound", sound, kCheckLength, CheckVerdict::Passed, std::to_string(sound.size()) + " 字节"},
        {"sound", sound, kCheckMagic, CheckVerdict::Passed, "27 05 20 11"},
        {"sound", sound, kCheckMarker, CheckVerdict::Passed, "0x64"},
        {"sound", sound, kCheckReserved, CheckVerdict::Passed, "全为 0"},
        {"sound", sound, kCheckPayloadLength, CheckVerdict::Passed, std::to_string(payload.size()) + " 字节"},
        {"sound", sound, kCheckDataLength, CheckVerdict::Passed, std::to_string(payload.size() + 4) + " 字节"},
        {"sound", sound, kCheckTrailer, CheckVerdict::Passed, "27 05 20 11"},
        {"sound", sound, kCheckHeaderCrc, CheckVerdict::Passed, Hex(InspectBytes(sound).headerCrc)},
        {"sound", sound, kCheckDataCrc, CheckVerdict::Passed, Hex(InspectBytes(sound).dataCrc)},
        {"sound", sound, kCheckCompression, CheckVerdict::Passed, "gzip"},
        {"sound", sound, kCheckGzipTrailer, CheckVerdict::Passed, "CRC-32 0x", true},
        {"sound", sound, kCheckTrailingBytes, CheckVerdict::Passed, "gzip 流之后没有多余字节"},
        {"sound", sound, kCheckFormat, CheckVerdict::Passed, "ustar"},
        {"sound", sound, kCheckVersionEntry, CheckVerdict::Passed, "./user_ver 在最前"},
        {"sound", sound, kCheckEntryTypes, CheckVerdict::Passed, "都是普通文件"},
        {"sound", sound, kCheckEntryModes, CheckVerdict::Passed, "都是 0644"},
        {"sound", sound, kCheckEntryNames, CheckVerdict::Passed, "都是相对路径，不含 .."},
        {"sound", sound, kCheckUniqueNames, CheckVerdict::Passed, "没有两个条目解包到同一处"},
        {"sound", sound, kCheckVersionKept, CheckVerdict::Passed, "没有其他条目解包到 ./user_ver 上"},
        {"sound", sound, kCheckEntries, CheckVerdict::Passed, "2 个条目，读到结尾"},
        {"sound", sound, kCheckArchiveEnd, CheckVerdict::Passed, "两个全零块，之后没有别的"},
        {"sound", sound, kCheckVersionNumbers, CheckVerdict::Passed, "1.2.3.4"},

        // The header's fields wrong: what was found and what was expected.
        {"header damaged", header, kCheckMagic, CheckVerdict::Failed, "读到 26 05 20 11，应为 27 05 20 11"},
        {"header damaged", header, kCheckMarker, CheckVerdict::Failed, "读到 0x65，应为 0x64"},
        {"header damaged", header, kCheckReserved, CheckVerdict::Failed, "2 个不为 0，第一个在偏移 30（0x7F）"},
        {"header damaged", header, kCheckDataLength, CheckVerdict::Failed,
         "头部写 " + std::to_string(payload.size() + 5) + " 字节，应为 " + std::to_string(payload.size() + 4) +
             " 字节（载荷长度 + 4）"},
        {"header damaged", header, kCheckTrailer, CheckVerdict::Failed, "读到 27 05 20 12，应为 27 05 20 11"},
        {"header damaged", header, kCheckHeaderCrc, CheckVerdict::Failed,
         "存的是 0x01020304，算出 " + Hex(headerReport.computedHeaderCrc)},
        {"header damaged", header, kCheckDataCrc, CheckVerdict::Failed,
         "存的是 0x0A0B0C0D，算出 " + Hex(headerReport.computedDataCrc) + "（从偏移 188 起的 " +
             std::to_string(payload.size() + 4) + " 字节）"},
        {"truncated", sound.substr(0, sound.size() - 10), kCheckPayloadLength, CheckVerdict::Failed,
         "头部写 " + std::to_string(payload.size()) + " 字节，文件中有 " + std::to_string(payload.size() - 10) +
             " 字节"},

        // Too short or too long for an image: the checks that need more are not made.
        {"header only", sound.substr(0, 100), kCheckLength, CheckVerdict::Failed,
         "100 字节，短于头部加尾标（192 字节）"},
        {"header only", sound.substr(0, 100), kCheckMagic, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckMarker, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckReserved, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckPayloadLength, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckDataLength, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckHeaderCrc, CheckVerdict::NotChecked, "文件比头部短"},
        {"header only", sound.substr(0, 100), kCheckTrailer, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckDataCrc, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckCompression, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckFormat, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckVersionEntry, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckEntryTypes, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckEntryModes, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckEntryNames, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckUniqueNames, CheckVerdict::NotChecked, "文件长度不对，数据未读"},
        {"header only", sound.substr(0, 100), kCheckEntries, CheckVerdict::NotChecked, "文件长度不对，数据未读"},

        // The payload's own faults.
        {"not compressed", Sealed(tar), kCheckCompression, CheckVerdict::Failed, "载荷不是 gzip 压缩的"},
        {"not compressed", Sealed(tar), kCheckGzipTrailer, CheckVerdict::NotChecked, "载荷不是 gzip"},
        {"not compressed", Sealed(tar), kCheckTrailingBytes, CheckVerdict::NotChecked, "载荷不是 gzip"},
        {"not compressed", Sealed(tar), kCheckArchiveEnd, CheckVerdict::NotChecked, "载荷不是 gzip"},
        {"gzip CRC wrong", Sealed(gzipCrc), kCheckGzipTrailer, CheckVerdict::Failed, "存的 CRC-32 是 0x", true},
        {"gzip stream cut", Sealed(payload.substr(0, payload.size() - 6)), kCheckGzipTrailer, CheckVerdict::Failed,
         "gzip 流损坏或不完整"},
        {"gzip stream cut", Sealed(payload.substr(0, payload.size() - 6)), kCheckTrailingBytes,
         CheckVerdict::NotChecked, "gzip 流未读到结尾"},
        {"unpacks too far", sound, kCheckGzipTrailer, CheckVerdict::NotChecked, "gzip 流解压后超过上限", false, tight},
        {"unpacks too far", sound, kCheckEntries, CheckVerdict::Failed, "条目未能读完", false, tight},
        {"unpacks too far", sound, kCheckArchiveEnd, CheckVerdict::NotChecked, "gzip 流解压后超过上限", false, tight},
        {"bytes after the gzip stream", Sealed(payload + "zz"), kCheckTrailingBytes, CheckVerdict::Failed,
         "gzip 流之后多出 2 字节（gzip 流在载荷偏移 " + std::to_string(payload.size()) + " 处结束）"},
        {"gnu tar", Sealed(MakeArchive(versionFirst, ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FILTER_GZIP)), kCheckFormat,
         CheckVerdict::Failed, "有条目的头部不是 ustar 格式"},
        {"no archive", Sealed(Gzipped("no tar here")), kCheckFormat, CheckVerdict::Failed, "读不出 tar 条目"},
        {"no archive", Sealed(Gzipped("no tar here")), kCheckVersionEntry, CheckVerdict::Failed,
         "没有条目，应以 ./user_ver 开头"},
        {"no archive", Sealed(Gzipped("no tar here")), kCheckEntries, CheckVerdict::Failed, "条目未能读完"},
        {"no archive", Sealed(Gzipped("no tar here")), kCheckArchiveEnd, CheckVerdict::NotChecked, "条目未读到结尾"},
        {"no archive", Sealed(Gzipped("no tar here")), kCheckVersionNumbers, CheckVerdict::NotChecked,
         "没有完整的 ./user_ver 可比较"},
        {"version second",
         Sealed(
             MakeArchive({{"b\x1b", "x"}, {"./user_ver", "1.2.3.4"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP)),
         kCheckVersionEntry, CheckVerdict::Failed, "第一个条目不是普通文件 ./user_ver：\"b\\x1B\""},
        {"version second",
         Sealed(MakeArchive({{"b", "x"}, {"./user_ver", "1.2.3.4"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP)),
         kCheckVersionKept, CheckVerdict::NotChecked, "第一个条目不是 ./user_ver"},
        {"a folder entry", Sealed(MakePayload("1.2.3.4", {{"dir", "", 0040000}})), kCheckEntryTypes,
         CheckVerdict::Failed, "有条目不是普通文件：\"dir/\""},
        {"odd modes",
         Sealed(MakePayload("1.2.3.4", {{"a", "x", 0100000, 0755},
                                        {"b", "x", 0100000, 0600},
                                        {"c", "x", 0100000, 0600},
                                        {"d", "x", 0100000, 0600}})),
         kCheckEntryModes, CheckVerdict::Failed, "有条目的权限不是 0644：\"a\" 0755、\"b\" 0600、\"c\" 0600 等 4 个"},
        {"names that leave the folder", Sealed(MakePayload("1.2.3.4", {{"../b", "z"}, {"", "x"}})), kCheckEntryNames,
         CheckVerdict::Failed, "有名称会解包到文件夹之外或不指向文件：\"../b\"、条目 3"},
        {"absolute names", Sealed(MakePayload("1.2.3.4", {{"/etc/x", "y"}})), kCheckEntryNames, CheckVerdict::Warning,
         "有绝对路径（打包文件夹 / 所得）：\"/etc/x\""},
        {"two entries on one path", Sealed(MakePayload("1.2.3.4", {{"a", "1"}, {"./a", "2"}})), kCheckUniqueNames,
         CheckVerdict::Failed, "有条目解包到同一处"},
        {"an entry on the version", Sealed(MakePayload("1.2.3.4", {{"user_ver", "9.9.9.9"}})), kCheckVersionKept,
         CheckVerdict::Failed, "有其他条目解包到 ./user_ver 上"},
        {"bytes after the archive's end", Sealed(Gzipped(tar + std::string(512, 'h'))), kCheckArchiveEnd,
         CheckVerdict::Failed, "tar 流没有以两个全零块结尾，或其后还有数据"},
        {"other version text", Sealed(MakePayload("1.2.3.5", {})), kCheckVersionNumbers, CheckVerdict::Failed,
         "头部为 1.2.3.4，./user_ver 给出 1.2.3.5"},
    };

    // Pairs of check and verdict that a row has shown to occur. Being a set, it counts repeated
    // rows for the same pair once.
    std::set<std::pair<std::string, CheckVerdict>> covered;
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(std::string(c.image) + ": " + std::string(c.check) + " " + VerdictName(c.verdict));
        const ImageReport report = InspectBytes(c.bytes, c.limits);
        const ImageCheck* check = report.Find(c.check);
        // Asserted because the pointer is used right below. A name the reader does not report
        // stops the test here.
        ASSERT_NE(check, nullptr);
        // The verdict is settled before the text is compared, since a text for another verdict
        // would say little. On failure the reader's own detail is printed.
        ASSERT_EQ(check->verdict, c.verdict) << check->detail;
        const std::string detail = CheckDetailText(report, *check);
        if (c.prefix) {
            // Position 0 means the detail starts with the expected text; any other result, npos
            // included, fails.
            EXPECT_EQ(detail.rfind(c.detail, 0), std::size_t{0}) << detail;
        } else {
            EXPECT_EQ(detail, c.detail);
        }
        // Reached only when the verdict matched, so a row with a wrong expectation cannot count as
        // coverage.
        covered.insert({std::string(c.check), c.verdict});
    }

    // Every check under every verdict the reader gives it.
    const std::vector<std::string_view> all = {
        kCheckLength,      kCheckMagic,         kCheckMarker,      kCheckReserved,     kCheckPayloadLength,
        kCheckDataLength,  kCheckTrailer,       kCheckHeaderCrc,   kCheckDataCrc,      kCheckCompression,
        kCheckGzipTrailer, kCheckTrailingBytes, kCheckFormat,      kCheckVersionEntry, kCheckEntryTypes,
        kCheckEntryModes,  kCheckEntryNames,    kCheckUniqueNames, kCheckVersionKept,  kCheckEntries,
        kCheckArchiveEnd,  kCheckVersionNumbers};
    // Ties the list above to the reader: a check added there makes the sizes differ, until it is
    // listed here and given its rows.
    ASSERT_EQ(all.size(), InspectBytes(sound).checks.size());
    for (std::string_view name : all) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(covered.count({std::string(name), CheckVerdict::Passed}), 1u);
        EXPECT_EQ(covered.count({std::string(name), CheckVerdict::Failed}), 1u);
        // The length check needs nothing but the file's size, so it has no unchecked case. Each
        // other check needs a row for an image in which it could not be made.
        if (name != kCheckLength) {
            EXPECT_EQ(covered.count({std::string(name), CheckVerdict::NotChecked}), 1u)
                << "the length is always checked";
        }
    }
    // The absolute path row supplies this pair, the one warning that the test demands.
    EXPECT_EQ(covered.count({std::string(kCheckEntryNames), CheckVerdict::Warning}), 1u);
}

// No detail of the window is the reader's English prose.
TEST(CheckReportLinesTest, DetailsHoldNoEnglishProse) {
    const std::string payload = SoundPayload();
    // The four images lead the reader down different paths: all passed, too short to read the
    // data, a gzip stream that lost 6 of its 8 closing bytes, and a gzip stream without a tar
    // inside.
    for (const std::string& image : {Sealed(payload), Sealed(payload).substr(0, 100),
                                     Sealed(payload.substr(0, payload.size() - 6)), Sealed(Gzipped("no tar"))}) {
        const ImageReport report = InspectBytes(image);
        for (const ImageCheck& check : report.checks) {
            const std::string detail = CheckDetailText(report, check);
            // Matched as lower-case pieces of text, so terms like "gzip", "ustar" and "CRC" may
            // stay in the Chinese details. "the " keeps its space so that it does not match inside
            // a longer word.
            for (const char* english : {"bytes", "the ", "stored", "found", "expected", "entries", "header"}) {
                EXPECT_EQ(detail.find(english), std::string::npos) << check.name << ": " << detail;
            }
        }
    }
}

// The outcome line counts what failed, so that it fits the window.
TEST(CheckReportLinesTest, OutcomeCountsTheChecksThatDidNotPass) {
    const std::string sound = Sealed(SoundPayload());
    // A warning leaves the verdict at "镜像完好" and is only added to it. For the 100-byte image the
    // number is 22, as many as the reader has checks, because the unchecked ones are counted along
    // with the failed length.
    const struct {
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {sound, "结论：镜像完好"},
        {Sealed(MakePayload("1.2.3.4", {{"/etc/x", "y"}})), "结论：镜像完好，1 项警告"},
        {sound.substr(0, 100), "结论：镜像有误，22 项检查未通过"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = CheckReportLines("UserApp.bin", InspectBytes(c.bytes));
        ASSERT_GE(lines.size(), std::size_t{5});
        // The outcome is the fifth line, after the image, its length, the version number and the
        // version text. The size is asserted first so that a shorter list is reported and not read
        // past its end.
        EXPECT_EQ(lines[4], c.outcome);
    }
}

}  // namespace

}  // namespace zandrel
