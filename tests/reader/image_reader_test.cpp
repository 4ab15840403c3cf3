/*
 * Tests the verdicts and values of an image report, from single header fields to the payload's
 * entries. Many tests change one thing in a sound image and compare the whole list of unpassed
 * checks, so a check that fails without cause is noticed as well as one that stays silent. A
 * changed header is followed by Reseal and a changed payload goes through SealImage, since stale
 * CRCs would fail as well; the CRC tests leave this out. The last tests read files, which may be
 * unreadable or too long for an image.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "base/byte_order.h"
#include "reader/image_bytes.h"
#include "reader/image_reader.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using Names = std::vector<std::string>;

constexpr std::int32_t kVersion[kVersionCount] = {1, 2, 3, 4};

// Three entries: the version entry, a short text and 300 equal bytes. The version text matches
// kVersion, so the image is sound as it stands and a test can put down each failure to its own
// change.
std::string GoodImage() {
    return SealImage(MakePayload("1.2.3.4", {{"a.txt", "alpha\n"}, {"pkg/b.bin", std::string(300, '\x7f')}}), kVersion);
}

// The pointer holds until the string is resized or assigned anew, and `offset` has to lie within
// the image.
std::uint8_t* At(std::string& image, std::size_t offset) {
    return reinterpret_cast<std::uint8_t*>(image.data()) + offset;
}

TEST(ImageReaderTest, SoundImageReportsEveryFieldAndEntry) {
    const std::string image = GoodImage();
    const ImageReport report = InspectBytes(image);

    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));
    // A check added to the reader or taken out of it has to be counted here.
    EXPECT_EQ(report.checks.size(), 22u);
    EXPECT_EQ(report.fileLength, image.size());
    // kImageOverhead is header plus trailer. The payload length leaves the trailer out, while the
    // data length below takes it in.
    EXPECT_EQ(report.payloadLength, image.size() - kImageOverhead);
    EXPECT_EQ(report.dataLength, image.size() - kImageHeaderSize);
    EXPECT_THAT(report.version, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(report.payload.versionText, "1.2.3.4");
    EXPECT_TRUE(report.payload.versionTextComplete);
    ASSERT_EQ(report.payload.entries.size(), 3u);
    // Index 2 counts from the version entry, which is entry 0.
    const PayloadEntryInfo& b = report.payload.entries[2];
    EXPECT_EQ(b.name, "pkg/b.bin");
    EXPECT_EQ(b.size, 300);
    EXPECT_EQ(b.permissions, 0644u);
    EXPECT_EQ(b.type, PayloadEntryType::File);
}

TEST(ImageReaderTest, EverySingleBitFlipIsCaught) {
    const std::string good = GoodImage();
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string image = good;
        // Bit 13, for example, is byte 1 with the mask 1 << 5. Each round starts from a fresh
        // copy, so exactly one bit is wrong.
        image[bit / 8] = static_cast<char>(image[bit / 8] ^ (1 << (bit % 8)));
        const ImageReport report = InspectBytes(image);
        ASSERT_FALSE(report.sound()) << "bit " << bit;
        const CheckVerdict header = report.Find(kCheckHeaderCrc)->verdict;
        const CheckVerdict data = report.Find(kCheckDataCrc)->verdict;
        // A CRC catches any single wrong bit in what it covers. One covers the header, the other
        // payload and trailer, so wherever the bit lies at least one of them has to fail.
        ASSERT_TRUE(header == CheckVerdict::Failed || data == CheckVerdict::Failed) << "bit " << bit;
    }
}

TEST(ImageReaderTest, EveryTruncationIsCaught) {
    const std::string good = GoodImage();
    // Begins with the empty input and ends one byte short of the whole image.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const ImageReport report = InspectBytes(good.substr(0, length));
        ASSERT_FALSE(report.sound()) << "length " << length;
        // Failed and NotChecked are both accepted here, since a very short piece does not even
        // hold the length field.
        ASSERT_NE(report.Find(kCheckPayloadLength)->verdict, CheckVerdict::Passed) << "length " << length;
        // Shorter than header and trailer together, the input has no room for a payload, so there
        // is no data to compute a CRC over.
        if (length < kImageOverhead) {
            ASSERT_EQ(report.Find(kCheckLength)->verdict, CheckVerdict::Failed);
            ASSERT_EQ(report.Find(kCheckDataCrc)->verdict, CheckVerdict::NotChecked);
        }
    }
}

TEST(ImageReaderTest, RandomBytesAreNoImage) {
    // The fixed seed gives the same bytes on each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(20240527);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 4095.
        std::string bytes(random() % 4096, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_FALSE(InspectBytes(bytes).sound());
        // Sealed, the same garbage passes the container checks but not the payload's.
        const ImageReport sealed = InspectBytes(SealImage(bytes, kVersion));
        EXPECT_EQ(sealed.Find(kCheckDataCrc)->verdict, CheckVerdict::Passed);
        EXPECT_EQ(sealed.Find(kCheckFormat)->verdict, CheckVerdict::Failed);
    }
}

// One change to a sound image and the names of the checks that must not pass after it. The names
// are compared in order, so they have to stand in the order of the report's checks.
struct HeaderDamage {
    const char* what;
    std::function<void(std::string&)> damage;
    Names failing;
};

TEST(ImageReaderTest, EachHeaderFieldHasItsOwnVerdict) {
    // These helpers return a function that is applied later to a fresh image. It captures by copy,
    // because the helper's parameters are gone by then.
    const auto setBig = [](std::size_t offset, std::uint32_t value) {
        return [=](std::string& image) { StoreBigEndian32(At(image, offset), value); };
    };
    const auto addBig = [](std::size_t offset, std::uint32_t delta) {
        return [=](std::string& image) {
            StoreBigEndian32(At(image, offset), LoadBigEndian32(At(image, offset)) + delta);
        };
    };
    const auto setByte = [](std::size_t offset, char value) {
        return [=](std::string& image) { image[offset] = value; };
    };
    // The payload length raised alone disagrees with the file and with the data length, so two
    // checks fail. With both raised by one they agree with each other again, and only the payload
    // length is left to fail against the file.
    const HeaderDamage cases[] = {
        {"magic byte", setByte(1, 0x06), {"magic"}},
        {"marker", setByte(kMarkerOffset, 0x65), {"marker"}},
        {"first reserved range", setByte(13, 1), {"reserved bytes"}},
        {"second reserved range", setByte(30, 1), {"reserved bytes"}},
        {"last reserved byte", setByte(kImageHeaderSize - 1, 1), {"reserved bytes"}},
        {"payload length alone", addBig(kPayloadLengthOffset, 1), {"payload length", "data length"}},
        {"both lengths",
         [&](std::string& image) {
             // addBig only makes the function; the second pair of parentheses applies it to the
             // image.
             addBig(kPayloadLengthOffset, 1)(image);
             addBig(kDataLengthOffset, 1)(image);
         },
         {"payload length"}},
        {"data length", addBig(kDataLengthOffset, 1), {"data length"}},
        {"trailer", [](std::string& image) { image.back() = 0x12; }, {"trailer"}},
        {"version number", setBig(kVersionOffset + 12, 5), {"version numbers"}},
    };
    for (const HeaderDamage& damage : cases) {
        SCOPED_TRACE(damage.what);
        std::string image = GoodImage();
        damage.damage(image);
        // Without fresh CRCs the header CRC, or for the trailer the data CRC, would join the
        // expected names.
        Reseal(image);
        EXPECT_THAT(UnpassedCheckNames(InspectBytes(image)), ElementsAreArray(damage.failing));
    }
}

TEST(ImageReaderTest, CrcFailuresGiveStoredAndComputedValue) {
    std::string image = GoodImage();
    // Kept before it is overwritten: payload and trailer stay untouched, so this is the value the
    // reader has to compute.
    const std::uint32_t dataCrc = LoadBigEndian32(At(image, kDataCrcOffset));
    StoreBigEndian32(At(image, kHeaderCrcOffset), 0x01020304);
    StoreBigEndian32(At(image, kDataCrcOffset), 0x0A0B0C0D);

    const ImageReport report = InspectBytes(image);
    EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("header CRC", "data CRC"));
    // The header CRC is recomputed over the header as it stands, new data CRC included.
    EXPECT_THAT(report.Find(kCheckHeaderCrc)->detail, HasSubstr("stored 0x01020304, computed 0x"));
    char expected[64];
    // %08X pads to eight digits, so the expected text also fits a CRC that begins with zeros.
    std::snprintf(expected, sizeof expected, "stored 0x0A0B0C0D, computed 0x%08X", dataCrc);
    EXPECT_THAT(report.Find(kCheckDataCrc)->detail, HasSubstr(expected));
}

// The facts behind the header and data checks are in the report as values,
// for a caller that words its own details.
TEST(ImageReaderTest, FoundBytesAndComputedCrcsAreTypedFields) {
    const std::string good = GoodImage();
    const ImageReport sound = InspectBytes(good);
    EXPECT_EQ(sound.computedHeaderCrc, sound.headerCrc);
    EXPECT_EQ(sound.computedDataCrc, sound.dataCrc);
    EXPECT_EQ(sound.dataCrcBytes, good.size() - kImageHeaderSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.magic), 4), good.substr(kMagicOffset, 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.trailer), 4), good.substr(good.size() - 4));
    // The sound image has only zeros in its reserved bytes, so the count below comes from the two
    // bytes set there.
    EXPECT_EQ(sound.reservedNonZero, 0u);

    std::string image = good;
    const std::uint32_t dataCrc = LoadBigEndian32(At(image, kDataCrcOffset));
    StoreBigEndian32(At(image, kHeaderCrcOffset), 0x01020304);
    StoreBigEndian32(At(image, kDataCrcOffset), 0x0A0B0C0D);
    image[kMagicOffset] = 0x41;
    // This byte and the last header byte are both reserved. The report counts the two but keeps
    // offset and value of the first only, 30 and 0x7F.
    image[30] = 0x7F;
    image[kImageHeaderSize - 1] = 0x01;
    const ImageReport damaged = InspectBytes(image);
    EXPECT_EQ(damaged.headerCrc, 0x01020304u);
    EXPECT_NE(damaged.computedHeaderCrc, damaged.headerCrc);
    // The changes are all in the header, so the CRC computed over payload and trailer is still
    // that of the good image.
    EXPECT_EQ(damaged.computedDataCrc, dataCrc);
    EXPECT_EQ(damaged.magic[0], 0x41);
    EXPECT_EQ(damaged.reservedNonZero, 2u);
    EXPECT_EQ(damaged.reservedFirstOffset, 30u);
    EXPECT_EQ(damaged.reservedFirstValue, 0x7F);
}

// A payload and what its report must say. `failing` has to follow the order of the report's
// checks; when it is empty, no detail is looked at.
struct PayloadCase {
    const char* what;
    std::string payload;
    Names failing;
    std::string detail;           // found in the detail of
    std::string_view detailOf{};  // this check, or the first failing one when empty
};

// Each payload, sealed into an otherwise sound image, fails exactly its checks.
void ExpectVerdicts(std::span<const PayloadCase> cases) {
    for (const PayloadCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Sealing computes the CRCs over the payload as it is, damage included, so the container
        // checks pass and the payload's own checks have to find the fault.
        const ImageReport report = InspectBytes(SealImage(test.payload, kVersion));
        const Names failing = UnpassedCheckNames(report);
        EXPECT_THAT(failing, ElementsAreArray(test.failing));
        if (!failing.empty()) {
            // One fault can fail several checks, and the first of them does not always tell the
            // cause; `detailOf` then names the one that does.
            const std::string_view detailOf = test.detailOf.empty() ? failing.front() : test.detailOf;
            EXPECT_THAT(report.Find(detailOf)->detail, HasSubstr(test.detail));
        }
    }
}

TEST(ImageReaderTest, PayloadProblemsHaveTheirOwnVerdict) {
    // Sound when packed as gzip ustar, so the cases that pack it in another way fail for the
    // packing alone.
    const std::vector<MemberSpec> versionFirst{{"./user_ver", "1.2.3.4"}, {"a", "x"}};
    // Shared by the two cut payloads. With 100 bytes gone the version entry can still be read and
    // only "big" breaks off; with half gone not even the version entry is reached.
    const std::string whole = MakePayload("1.2.3.4", {{"big", PatternBytes(100000)}});
    // The pax case needs its name of 120 characters: without a slash it does not fit ustar's name
    // field of 100 bytes, so the writer has to add an extended header. Checks that cannot be made
    // once an earlier one fails, such as those after an unreadable format, are in the lists too.
    const PayloadCase cases[] = {
        {"not compressed",
         MakeArchive(versionFirst, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE),
         {"payload compression", "gzip trailer", "trailing bytes", "end of archive"},
         "not gzip"},
        {"pax extended header",
         MakeArchive({{"./user_ver", "1.2.3.4"}, {std::string(120, 'n'), "x"}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                     ARCHIVE_FILTER_GZIP),
         {"payload format"},
         "pax"},
        {"gnu tar headers",
         MakeArchive(versionFirst, ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FILTER_GZIP),
         {"payload format"},
         "GNU tar"},
        {"version entry second",
         MakeArchive({{"a", "x"}, {"./user_ver", "1.2.3.4"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP),
         {"version entry", "version entry kept", "version numbers"},
         "the first entry is \"a\""},
        {"a folder entry", MakePayload("1.2.3.4", {{"dir", "", 0040000}}), {"entry types"}, "\"dir/\""},
        {"version text of other numbers",
         MakePayload("1.2.3.5", {}),
         {"version numbers"},
         "header holds 1.2.3.4, \"./user_ver\" gives 1.2.3.5"},
        {"cut within the last entry",
         whole.substr(0, whole.size() - 100),
         {"gzip trailer", "trailing bytes", "payload entries", "end of archive"},
         "entry \"big\": truncated gzip input",
         kCheckEntries},
        // libarchive cannot even open a gzip stream that ends within its first block.
        {"cut in the middle",
         whole.substr(0, whole.size() / 2),
         {"gzip trailer", "trailing bytes", "payload format", "version entry", "version entry kept", "payload entries",
          "end of archive", "version numbers"},
         "truncated gzip input",
         kCheckFormat},
        {"gzip of no tar",
         MakeArchive({{"x", "not a tar archive at all"}}, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP),
         {"payload format", "version entry", "version entry kept", "payload entries", "end of archive",
          "version numbers"},
         "Unrecognized archive format"},
    };
    ExpectVerdicts(cases);
}

// The payload with one field of its gzip trailer, CRC-32 at 0 or length at
// 4 (both little-endian, in the last eight bytes), changed by `delta`.
std::string WithGzipTrailerField(std::string payload, std::size_t field, std::uint32_t delta) {
    // `payload` is a copy, so the caller's string keeps its right trailer. The unsigned sum wraps
    // at 2^32, so any delta gives a value that fits the field.
    std::uint8_t* at = At(payload, payload.size() - 8 + field);
    StoreLittleEndian32(at, LoadLittleEndian32(at) + delta);
    return payload;
}

TEST(ImageReaderTest, GzipStreamIsReadToItsTrailerAndNothingFollows) {
    const std::string payload = MakePayload("1.2.3.4", {{"a.txt", "alpha\n"}});
    // Read from the stream itself, so the expected text holds no fixed CRC that would change with
    // the payload.
    const std::uint32_t crc =
        LoadLittleEndian32(reinterpret_cast<const std::uint8_t*>(payload.data()) + payload.size() - 8);
    char crcDetail[64];
    std::snprintf(crcDetail, sizeof crcDetail, "stored CRC-32 0x%08X, computed 0x%08X", crc + 1, crc);
    // Two entries of one header and one data block each, then two end blocks.
    const PayloadCase cases[] = {
        {"CRC-32 off by one", WithGzipTrailerField(payload, 0, 1), {"gzip trailer"}, crcDetail},
        {"length off by one",
         WithGzipTrailerField(payload, 4, 1),
         {"gzip trailer"},
         "stored length 3073, unpacked 3072 bytes"},
        {"length off by 2^31", WithGzipTrailerField(payload, 4, 1u << 31), {"gzip trailer"}, "stored length"},
        {"a zero byte after the stream",
         payload + '\0',
         {"trailing bytes"},
         "1 byte after the gzip stream, which ends at payload offset " + std::to_string(payload.size())},
        {"a second gzip member",
         payload + payload,
         {"trailing bytes"},
         std::to_string(payload.size()) + " bytes after the gzip stream"},
        // Too short for libarchive to open, too.
        {"trailer cut short",
         payload.substr(0, payload.size() - 3),
         {"gzip trailer", "trailing bytes", "payload format", "version entry", "version entry kept", "payload entries",
          "end of archive", "version numbers"},
         "the gzip trailer is cut short: 5 of its 8 bytes"},
    };
    ExpectVerdicts(cases);
}

// `tar` as one gzip member whose header carries the optional fields asked for.
std::string GzipWithHeader(const std::string& tar, gz_header header) {
    // The zeroed allocator fields make zlib use its own malloc and free.
    z_stream stream{};
    // Adding 16 to the window bits asks for a gzip wrapper instead of zlib's own; deflateSetHeader
    // works only with that.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // zlib keeps the pointer and reads the header while it compresses, so `header` and the texts
    // it points to have to live until deflate is done.
    EXPECT_EQ(deflateSetHeader(&stream, &header), Z_OK);
    // Large enough for the whole output with the optional fields, so the single deflate call with
    // Z_FINISH below can reach the end of the stream.
    std::string out(deflateBound(&stream, tar.size()) + 1024, '\0');
    // next_in may be declared without const, but zlib does not write to its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(tar.data()));
    stream.avail_in = static_cast<uInt>(tar.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(ImageReaderTest, OptionalGzipHeaderFieldsAreReadPast) {
    const std::string tar =
        MakeArchive({{"./user_ver", "1.2.3.4"}, {"a", "x"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE);
    Bytef extra[] = {'Z', 'd', 3, 0, 1, 2, 3};
    char name[] = "payload.tar";
    char comment[] = "made by hand";
    struct HeaderCase {
        const char* what;
        bool extra, name, comment, headerCrc;
    };
    const HeaderCase cases[] = {
        {"extra field", true, false, false, false},
        {"name", false, true, false, false},
        {"comment", false, false, true, false},
        {"all and a header CRC", true, true, true, true},
    };
    for (const HeaderCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Made anew for each case, so no field is carried over. A null pointer leaves its field
        // out of the gzip header.
        gz_header header{};
        if (test.extra) {
            header.extra = extra;
            header.extra_len = sizeof extra;
        }
        header.name = test.name ? reinterpret_cast<Bytef*>(name) : nullptr;
        header.comment = test.comment ? reinterpret_cast<Bytef*>(comment) : nullptr;
        header.hcrc = test.headerCrc;
        const std::string payload = GzipWithHeader(tar, header);
        const ImageReport report = InspectBytes(SealImage(payload, kVersion));
        EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));
        EXPECT_EQ(report.Find(kCheckTrailingBytes)->detail, "none after the gzip stream");
        if (test.headerCrc) {
            // Fixed part, extra field with its length, both texts with their zero bytes.
            std::string damaged = payload;
            // With 7, 12 and 13 bytes this is 10 + 2 + 7 + 12 + 13 = 44, the first byte of the
            // header's CRC. Changing it there leaves the fields themselves intact, so only the CRC
            // can give the damage away.
            damaged[10 + 2 + sizeof extra + sizeof name + sizeof comment] ^= 1;
            const ImageReport bad = InspectBytes(SealImage(damaged, kVersion));
            EXPECT_EQ(bad.Find(kCheckGzipTrailer)->verdict, CheckVerdict::Failed);
            EXPECT_THAT(bad.Find(kCheckGzipTrailer)->detail, HasSubstr("header's own CRC does not match"));
        }
    }
}

TEST(ImageReaderTest, EntryModesOtherThan0644AreNamed) {
    // 04644, 02644 and 01644 agree with 0644 in the lower nine bits, so a check that looked at
    // those alone would miss them.
    for (const unsigned int mode : {0755u, 0600u, 0664u, 0444u, 04644u, 02644u, 01644u, 06777u, 0u}) {
        char expected[32];
        // At least four octal digits, so mode 0 has to be reported as 0000.
        std::snprintf(expected, sizeof expected, "\"odd\" %04o", mode);
        SCOPED_TRACE(expected);
        const ImageReport report =
            InspectBytes(SealImage(MakePayload("1.2.3.4", {{"fine", "x"}, {"odd", "y", 0100000, mode}}), kVersion));
        EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("entry modes"));
        EXPECT_THAT(report.Find(kCheckEntryModes)->detail,
                    AllOf(HasSubstr("1 entry not 0644: "), HasSubstr(expected), Not(HasSubstr("fine"))));
        ASSERT_EQ(report.payload.entries.size(), 3u);
        // The entry keeps the mode in full, the bits above 0777 included.
        EXPECT_EQ(report.payload.entries[2].permissions, mode);
    }
}

TEST(ImageReaderTest, ManyOddModesAreCountedAndTheFirstFewNamed) {
    std::vector<MemberSpec> files;
    for (int i = 0; i < 5; ++i) {
        // Five are more than the three the detail names. The version entry has mode 0644 and is
        // not counted.
        files.push_back({"odd" + std::to_string(i), "x", 0100000, 0755});
    }
    const ImageReport report = InspectBytes(SealImage(MakePayload("1.2.3.4", files), kVersion));
    EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("entry modes"));
    EXPECT_EQ(report.Find(kCheckEntryModes)->detail,
              "5 entries not 0644, the first 3: \"odd0\" 0755, \"odd1\" 0755, \"odd2\" 0755");
}

TEST(ImageReaderTest, NamesThatLeaveTheUnpackingFolderAreReported) {
    struct NameCase {
        std::string name;
        CheckVerdict verdict;
    };
    // Only a component of exactly two dots fails a name, even in "a/..", which does not climb
    // above the starting folder. Dots that are part of a longer component, as in "..x" or
    // "a/.../b", are ordinary characters. An absolute name is only a warning.
    const NameCase cases[] = {
        {"../../x", CheckVerdict::Failed},
        {"a/../../b", CheckVerdict::Failed},
        {"..", CheckVerdict::Failed},
        {"a/..", CheckVerdict::Failed},
        {"/../x", CheckVerdict::Failed},
        // What the walk of the folder "/" itself gives.
        {"/etc/x", CheckVerdict::Warning},
        {"//x", CheckVerdict::Warning},
        {"a..b", CheckVerdict::Passed},
        {"..x", CheckVerdict::Passed},
        {"x../y", CheckVerdict::Passed},
        {"a/.../b", CheckVerdict::Passed},
        {"./a/./b", CheckVerdict::Passed},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.name);
        const ImageReport report =
            InspectBytes(SealImage(MakePayload("1.2.3.4", {{"fine", "x"}, {test.name, "y"}}), kVersion));
        const ImageCheck* names = report.Find(kCheckEntryNames);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->verdict, test.verdict) << names->detail;
        // A warning leaves the image sound, so absolute names do not reject it.
        EXPECT_EQ(report.sound(), test.verdict != CheckVerdict::Failed);
        EXPECT_THAT(UnpassedCheckNames(report), test.verdict == CheckVerdict::Failed ? Names{"entry names"} : Names{});
        if (test.verdict != CheckVerdict::Passed) {
            // Just the odd name is counted and quoted; the ordinary entry beside it must not
            // appear.
            EXPECT_THAT(names->detail,
                        AllOf(HasSubstr("1 "), HasSubstr("\"" + test.name + "\""), Not(HasSubstr("fine"))));
        }
    }
}

// Entries that unpack onto the version entry or onto one another: the
// device would read another version than the header's, or keep one file of two.
TEST(ImageReaderTest, EntriesThatUnpackOntoOneAnotherFail) {
    struct ClashCase {
        const char* what;
        std::vector<MemberSpec> files;
        Names failing;
        std::string detail;  // of the first failing check
    };
    // Entry numbers in the details begin at 1 with the version entry, so the first file of a case
    // is entry 2. Names are compared as paths: "user_ver", "./user_ver" and "/user_ver" are one
    // place, as are "a" and ".//a", and "./x/../a" ends at "a" too. In the case of five equal
    // names the first has nothing to clash with, which leaves 4 clashes, of which 3 are named.
    const ClashCase cases[] = {
        {"a file named user_ver",
         {{"user_ver", "0.9.0.0"}},
         {"version entry kept"},
         "1 entry unpacks onto \"./user_ver\": entry 2 \"user_ver\""},
        {"a second ./user_ver",
         {{"a", "x"}, {"./user_ver", "0.9.0.0"}},
         {"version entry kept"},
         "1 entry unpacks onto \"./user_ver\": entry 3 \"./user_ver\""},
        {"an absolute one", {{"/user_ver", "0.9.0.0"}}, {"version entry kept"}, "entry 2 \"/user_ver\""},
        {"a file below it", {{"user_ver/a", "x"}}, {"version entry kept"}, "entry 2 \"user_ver/a\" (below it)"},
        {"one name twice",
         {{"d/a.txt", "1"}, {"b", "x"}, {"d/a.txt", "2"}},
         {"unique names"},
         "1 clash: entry 4 \"d/a.txt\" unpacks onto entry 2 \"d/a.txt\""},
        {"one path in two spellings",
         {{"a", "1"}, {".//a", "2"}},
         {"unique names"},
         "entry 3 \".//a\" unpacks onto entry 2 \"a\""},
        {"through a parent component", {{"a", "1"}, {"./x/../a", "2"}}, {"entry names", "unique names"}, "\"..\""},
        {"a file below a file",
         {{"cfg", "1"}, {"cfg/x", "2"}},
         {"unique names"},
         "entry 3 \"cfg/x\" lies below the file entry 2 \"cfg\""},
        {"a file where a folder is needed",
         {{"cfg/x", "1"}, {"cfg", "2"}},
         {"unique names"},
         "entry 3 \"cfg\" is a file where entry 2 \"cfg/x\" needs a folder"},
        {"many",
         {{"a", "1"}, {"a", "2"}, {"a", "3"}, {"a", "4"}, {"a", "5"}},
         {"unique names"},
         "4 clashes, the first 3: entry 3 \"a\" unpacks onto entry 2 \"a\", entry 4"},
        // Bytes as they are: the device tells case apart.
        {"names apart", {{"A", "1"}, {"a", "2"}, {"USER_VER", "3"}, {"user_ver.txt", "4"}, {"a.", "5"}}, {}, ""},
    };
    for (const ClashCase& test : cases) {
        SCOPED_TRACE(test.what);
        const ImageReport report = InspectBytes(SealImage(MakePayload("1.2.3.4", test.files), kVersion));
        const Names failing = UnpassedCheckNames(report);
        EXPECT_THAT(failing, ElementsAreArray(test.failing));
        if (!failing.empty()) {
            EXPECT_THAT(report.Find(failing.front())->detail, HasSubstr(test.detail));
        }
    }
    const ImageReport sound = InspectBytes(GoodImage());
    // The wording of a passed check is fixed as well.
    EXPECT_EQ(sound.Find(kCheckUniqueNames)->detail, "no two entries unpack onto each other");
    EXPECT_EQ(sound.Find(kCheckVersionKept)->detail, "no other entry unpacks onto \"./user_ver\"");
    // Without "./user_ver" first there is nothing to keep.
    const ImageReport noVersion = InspectBytes(SealImage(
        MakeArchive({{"a", "x"}, {"./user_ver", "1.2.3.4"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP), kVersion));
    EXPECT_EQ(noVersion.Find(kCheckVersionKept)->verdict, CheckVerdict::NotChecked);
    // This check does not need the version entry in front and is made all the same.
    EXPECT_EQ(noVersion.Find(kCheckUniqueNames)->verdict, CheckVerdict::Passed);
}

// The plain tar stream, version entry first, as our writer ends it: right
// after the two zero blocks.
std::string PlainTar(const std::vector<MemberSpec>& files) {
    // The members are those of MakePayload, but the tar stays unpacked so that a test can cut or
    // extend it before GzipWithHeader compresses it.
    std::vector<MemberSpec> members{{"./user_ver", "1.2.3.4"}};
    members.insert(members.end(), files.begin(), files.end());
    return MakeArchive(members, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE);
}

// Tar oddities the payload writer never makes, each with a verdict of its own.
TEST(ImageReaderTest, TarOdditiesFailANamedCheck) {
    const std::string tar = PlainTar({{"a", "x"}});
    ASSERT_EQ(tar.size(), 3072u);  // two entries of a header and a data block each, two zero blocks
    // The entries fill bytes 0 to 2047, and the zero blocks begin at 2048 and 2560. Cutting at
    // 2048 drops both blocks, cutting at 2560 only the second.
    const std::string noEnd = tar.substr(0, 2048);
    // With all fields zero, none of the optional header fields is written.
    gz_header plain{};
    // Folder entries fail the entry types check as well, so those cases use `detailOf` to look at
    // the names check. After the two end blocks any further byte is a fault, even if it is zero.
    // The hidden archive is again two entries and an end, 2 * 1024 + 1024 = 3072 bytes.
    const PayloadCase cases[] = {
        {"an empty name", MakePayload("1.2.3.4", {{"", "x"}}), {"entry names"}, "1 empty name: entry 2"},
        {"a file named .",
         MakePayload("1.2.3.4", {{".", "x"}}),
         {"entry names"},
         "1 name of a folder itself, not of a file in it: \".\""},
        {"a file named /",
         MakePayload("1.2.3.4", {{"/", "", 0040000}}),
         {"entry types", "entry names"},
         "\"/\"",
         kCheckEntryNames},
        {"two odd names",
         MakePayload("1.2.3.4", {{"", "x"}, {"./", "", 0040000}, {"../b", "z"}}),
         {"entry types", "entry names"},
         "1 name with a \"..\" component: \"../b\"; 1 empty name: entry 2; "
         "1 name of a folder itself, not of a file in it: \"./\"",
         kCheckEntryNames},
        {"no end-of-archive blocks",
         GzipWithHeader(noEnd, plain),
         {"end of archive"},
         "the tar stream ends after its last entry at tar offset 2048, without the two zero blocks"},
        {"one end-of-archive block",
         GzipWithHeader(tar.substr(0, 2560), plain),
         {"end of archive"},
         "only 512 bytes follow the last entry at tar offset 2048, where two zero blocks (1024 bytes) end"},
        {"bytes hidden after the end",
         GzipWithHeader(tar + std::string(512, 'h'), plain),
         {"end of archive"},
         "512 bytes follow the two blocks that end the archive"},
        {"a whole entry hidden after the end",
         GzipWithHeader(tar + PlainTar({{"hidden", "h"}}), plain),
         {"end of archive"},
         "3072 bytes follow the two blocks that end the archive"},
        {"zeros after the end",
         GzipWithHeader(tar + std::string(8192, '\0'), plain),
         {"end of archive"},
         "8192 bytes follow the two blocks that end the archive, all zero"},
        {"bytes in the second end block",
         GzipWithHeader(tar.substr(0, 2560) + std::string(512, 'h'), plain),
         {"end of archive"},
         "the two blocks that end the archive at tar offset 2048 are not all zero"},
    };
    ExpectVerdicts(cases);
    // The same tar, packed the same way but unchanged, has to be sound; this shows that the cases
    // above fail for their change and not for the packing.
    const ImageReport sound = InspectBytes(SealImage(GzipWithHeader(tar, plain), kVersion));
    EXPECT_TRUE(sound.sound()) << ::testing::PrintToString(UnpassedCheckNames(sound));
    EXPECT_EQ(sound.Find(kCheckArchiveEnd)->detail, "two zero blocks, nothing after them");
}

TEST(ImageReaderTest, ParentComponentsOutweighAbsoluteNamesAndBothAreShown) {
    const ImageReport report = InspectBytes(SealImage(
        MakePayload("1.2.3.4", {{"/etc/passwd", "x"}, {"../a", "x"}, {"b/../../c", "x"}, {"/d", "x"}}), kVersion));
    // On their own the two absolute names would only warn; the names with ".." make the shared
    // verdict a failure.
    EXPECT_FALSE(report.sound());
    // The detail groups the names by kind, ".." before absolute, and keeps the archive's order
    // within each group, although the entries were mixed.
    EXPECT_EQ(report.Find(kCheckEntryNames)->detail,
              "2 names with a \"..\" component: \"../a\", \"b/../../c\"; "
              "2 absolute names: \"/etc/passwd\", \"/d\"");
}

TEST(ImageReaderTest, DamagedGzipHeadersFailTheTrailerCheck) {
    const std::string good = MakePayload("1.2.3.4", {});
    // The fixed part of a gzip header has ten bytes, with the flags at offset 3. This keeps bytes
    // 0 to 2, puts in `flags`, keeps bytes 4 to 9 and lets `rest` follow in place of everything
    // from offset 10.
    const auto withFlags = [&](std::uint8_t flags, const std::string& rest) {
        return good.substr(0, 3) + static_cast<char>(flags) + good.substr(4, 6) + rest;
    };
    // Hides the type of the same name above within this test, and holds a finished payload instead
    // of a change to an image.
    struct HeaderDamage {
        const char* what;
        std::string payload;
        std::string detail;
    };
    // Each flag announces a field that `rest` then fails to deliver in full. An extra field of
    // length 0xFFFF, 65535 bytes, reaches far beyond the payload, and "\x05" is only one of the
    // two bytes that a length takes.
    const HeaderDamage cases[] = {
        {"cut within the fixed part", good.substr(0, 9), "the gzip header is cut short"},
        {"reserved flag", withFlags(0x20, good.substr(10)), "the gzip header has reserved flags set"},
        {"extra field longer than the payload", withFlags(0x04, std::string("\xFF\xFF", 2) + good.substr(10)),
         "the gzip header is cut short"},
        {"extra field length cut", withFlags(0x04, "\x05"), "the gzip header is cut short"},
        {"name without its zero byte", withFlags(0x08, "name"), "the gzip header is cut short"},
        {"header CRC cut", withFlags(0x02, "\x01"), "the gzip header is cut short"},
    };
    for (const HeaderDamage& test : cases) {
        SCOPED_TRACE(test.what);
        const ImageReport report = InspectBytes(SealImage(test.payload, kVersion));
        EXPECT_FALSE(report.sound());
        EXPECT_EQ(report.Find(kCheckGzipTrailer)->verdict, CheckVerdict::Failed);
        EXPECT_EQ(report.Find(kCheckGzipTrailer)->detail, test.detail);
        // Where the gzip header cannot be read, the end of the stream is unknown, so nothing can
        // be said about bytes after it.
        EXPECT_EQ(report.Find(kCheckTrailingBytes)->verdict, CheckVerdict::NotChecked);
    }
}

// `tighten` lowers one bound and leaves the others at their defaults, so the listing stops for the
// reason the case is about.
struct LimitCase {
    const char* what;
    std::function<void(PayloadLimits&)> tighten;
    std::string detail;
    // A listing stopped by a bound never reaches the archive's end.
    Names failing = {"payload entries", "end of archive"};
};

TEST(ImageReaderTest, BoundsStopTheListingWithAReason) {
    // A mebibyte of zeros packs to very little, so the image stays small while its unpacked size
    // goes far beyond the 100000 bytes of the last case.
    const std::string image = SealImage(
        MakePayload("1.2.3.4", {{"a", "x"}, {"long-name-here", "y"}, {"zeros", std::string(1 << 20, '\0')}}), kVersion);
    // The image has four entries, the version entry included, so a bound of 2 is passed.
    // "./user_ver" has exactly 10 bytes and is still accepted under a name bound of 10, while
    // "long-name-here" has 14. For all names together, 10 + 1 = 11 stays within 12, and the third
    // name goes beyond it.
    const LimitCase cases[] = {
        {"entries", [](PayloadLimits& l) { l.maxEntries = 2; }, "more than 2 entries"},
        {"name length", [](PayloadLimits& l) { l.maxNameLength = 10; }, "has a name of 14 bytes, more than 10"},
        {"all names", [](PayloadLimits& l) { l.maxNameBytes = 12; }, "take more than 12 bytes"},
        // The gzip trailer lies beyond the bound too.
        {"unpacked bytes",
         [](PayloadLimits& l) { l.maxUnpackedBytes = 100000; },
         "more than 100000 bytes",
         {"gzip trailer", "trailing bytes", "payload entries", "end of archive"}},
    };
    for (const LimitCase& test : cases) {
        SCOPED_TRACE(test.what);
        PayloadLimits limits;
        test.tighten(limits);
        const ImageReport report = InspectBytes(image, limits);
        EXPECT_THAT(UnpassedCheckNames(report), ElementsAreArray(test.failing));
        EXPECT_THAT(report.Find(kCheckEntries)->detail, HasSubstr(test.detail));
    }
}

TEST(ImageReaderTest, LongVersionTextIsKeptInPartOnly) {
    PayloadLimits limits;
    limits.maxVersionTextLength = 3;
    const ImageReport report = InspectBytes(SealImage(MakePayload("1.2.3.4", {}), kVersion), limits);
    EXPECT_EQ(report.payload.versionText, "1.2");
    EXPECT_FALSE(report.payload.versionTextComplete);
    EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("version numbers"));
    // A text kept in part proves neither a match nor a mismatch with the header, so the verdict is
    // NotChecked and not Failed. That is still enough to put the check among the unpassed ones.
    EXPECT_EQ(report.Find(kCheckVersionNumbers)->verdict, CheckVerdict::NotChecked);
}

TEST(InspectImageFileTest, ReadsRegularFilesOnly) {
    TempFolder folder;
    const std::string image = GoodImage();
    const std::string good = folder.WriteFile("good.bin", image);
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(good, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.fileLength, image.size());

    struct Unreadable {
        std::string path;
        std::string reason;
    };
    std::vector<Unreadable> cases = {
        {folder.Path("missing.bin"), "No such file or directory"},
        {folder.MakeFolder("folder"), "not a regular file"},
    };
    // Named pipes are tried only where the platform has them.
    if (SupportsPosixSpecialFiles()) {
        // Opening must not wait for a writer.
        cases.push_back({folder.MakeFifo("fifo"), "not a regular file"});
    }
    for (const Unreadable& test : cases) {
        SCOPED_TRACE(test.path);
        // A file that cannot be read gives a failed status, whereas damage inside a readable file
        // gives an ok status and a report with failed checks.
        const Status status = InspectImageFile(test.path, report);
        EXPECT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr(test.reason));
        EXPECT_THAT(status.message(), HasSubstr(test.path));
    }
}

TEST(InspectImageFileTest, FileTooLongForAnImageIsJudgedByItsHeader) {
    TempFolder folder;
    const std::string path = folder.WriteFile("huge.bin", GoodImage());
    // Sparse: no disk space is used for the hole.
    std::filesystem::resize_file(std::u8string(path.begin(), path.end()), std::uintmax_t{INT32_MAX} + 1);
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(path, report).ok());
    // 2147483648, one byte more than INT32_MAX. The constant is widened before the addition, which
    // would overflow a 32-bit int.
    EXPECT_EQ(report.fileLength, std::uint64_t{INT32_MAX} + 1);
    EXPECT_EQ(report.Find(kCheckLength)->verdict, CheckVerdict::Failed);
    // The good image's header still stands at the start of the file, so its own CRC matches
    // although the length has already failed.
    EXPECT_EQ(report.Find(kCheckHeaderCrc)->verdict, CheckVerdict::Passed);
    // The length alone rules the file out, so its two gibibytes are neither summed for the CRC
    // nor, as the next line shows, listed as a payload.
    EXPECT_EQ(report.Find(kCheckDataCrc)->verdict, CheckVerdict::NotChecked);
    EXPECT_FALSE(report.payloadListed);
}

}  // namespace

}  // namespace zandrel
