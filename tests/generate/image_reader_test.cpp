/*
 * Checks what the image reader reports about sound, damaged and oversized input. Most images are
 * put together in memory, damaged in one place and given to InspectBytes, and the names of the
 * checks that did not pass are compared with an expected list. Damage to a header field is
 * followed by Reseal, and a faulty payload goes through SealImage, so that the checksums fit again
 * and the damaged part's own check has to find it. The tests of single bits, cut images and stored
 * checksums leave the seal broken. The last two tests go through files on disk.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>

#include "generate/image_bytes.h"
#include "generate/image_reader.h"
#include "image/byte_order.h"
#include "payload/temp_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;

constexpr std::int32_t kVersion[kVersionCount] = {1, 2, 3, 4};

// Two files go in, but the reader lists three entries, since the version entry comes first in the
// payload.
std::string GoodImage() {
    return SealImage(MakePayload("1.2.3.4", {{"a.txt", "alpha\n"}, {"pkg/b.bin", std::string(300, '\x7f')}}),
                     kVersion);
}

// Points into the string's own buffer, so the pointer is good only until the string is resized.
// The offset is not checked: callers that load or store 32 bits need four bytes from there on.
std::uint8_t* At(std::string& image, std::size_t offset) {
    return reinterpret_cast<std::uint8_t*>(image.data()) + offset;
}

TEST(ImageReaderTest, SoundImageReportsEveryFieldAndEntry) {
    const std::string image = GoodImage();
    const ImageReport report = InspectBytes(image);

    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));
    EXPECT_EQ(report.checks.size(), 15u);
    EXPECT_EQ(report.fileLength, image.size());
    EXPECT_EQ(report.payloadLength, image.size() - kImageOverhead);
    // The data length covers the payload and the trailer, the payload length the payload alone.
    // They differ by kImageOverhead - kImageHeaderSize.
    EXPECT_EQ(report.dataLength, image.size() - kImageHeaderSize);
    EXPECT_THAT(report.version, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(report.payload.versionText, "1.2.3.4");
    EXPECT_TRUE(report.payload.versionTextComplete);
    ASSERT_EQ(report.payload.entries.size(), 3u);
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
        // Bit 10, for example, is in byte 1 under the mask 1 << 2. Starting from a fresh copy
        // keeps each image exactly one bit away from the good one.
        image[bit / 8] = static_cast<char>(image[bit / 8] ^ (1 << (bit % 8)));
        const ImageReport report = InspectBytes(image);
        ASSERT_FALSE(report.sound()) << "bit " << bit;
        const CheckVerdict header = report.Find(kCheckHeaderCrc)->verdict;
        const CheckVerdict data = report.Find(kCheckDataCrc)->verdict;
        // CRC-32 detects any single-bit error, so one of the two must have Failed, not merely been
        // left out. The reader therefore has to go on to the checksums even when the flipped bit
        // is in the magic or a length.
        ASSERT_TRUE(header == CheckVerdict::Failed || data == CheckVerdict::Failed) << "bit " << bit;
    }
}

TEST(ImageReaderTest, EveryTruncationIsCaught) {
    const std::string good = GoodImage();
    for (std::size_t length = 0; length < good.size(); ++length) {
        const ImageReport report = InspectBytes(good.substr(0, length));
        ASSERT_FALSE(report.sound()) << "length " << length;
        // Only "not passed" is asked for here, since an image cut within its header may leave
        // nothing to judge the payload length by.
        ASSERT_NE(report.Find(kCheckPayloadLength)->verdict, CheckVerdict::Passed) << "length " << length;
        // Below this length there is no room for a header and a trailer, so there is no data range
        // to take a checksum of. The check is still listed in the report, as NotChecked.
        if (length < kImageOverhead) {
            ASSERT_EQ(report.Find(kCheckLength)->verdict, CheckVerdict::Failed);
            ASSERT_EQ(report.Find(kCheckDataCrc)->verdict, CheckVerdict::NotChecked);
        }
    }
}

TEST(ImageReaderTest, RandomBytesAreNoImage) {
    // The fixed seed gives the same bytes in each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(20240527);
    for (int round = 0; round < 200; ++round) {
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

// The names in failing stand in the order of the report's checks, because ElementsAreArray
// compares position by position.
struct HeaderDamage {
    const char* what;
    std::function<void(std::string&)> damage;
    Names failing;
};

TEST(ImageReaderTest, EachHeaderFieldHasItsOwnVerdict) {
    // The inner lambda copies offset and value: it runs in the loop below, long after these
    // parameters are gone.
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
    const HeaderDamage cases[] = {
        {"magic byte", setByte(1, 0x06), {"magic"}},
        {"marker", setByte(kMarkerOffset, 0x65), {"marker"}},
        {"first reserved range", setByte(13, 1), {"reserved bytes"}},
        {"second reserved range", setByte(30, 1), {"reserved bytes"}},
        {"last reserved byte", setByte(kImageHeaderSize - 1, 1), {"reserved bytes"}},
        {"payload length alone", addBig(kPayloadLengthOffset, 1), {"payload length", "data length"}},
        {"both lengths", [&](std::string& image) {
             // With both raised by one, the lengths still agree with each other, and only the
             // comparison with the file's real length shows the damage. Raised alone, the payload
             // length is at odds with the file and with the data length, so that case fails two
             // checks.
             addBig(kPayloadLengthOffset, 1)(image);
             addBig(kDataLengthOffset, 1)(image);
         }, {"payload length"}},
        {"data length", addBig(kDataLengthOffset, 1), {"data length"}},
        {"trailer", [](std::string& image) { image.back() = 0x12; }, {"trailer"}},
        {"version number", setBig(kVersionOffset + 12, 5), {"version numbers"}},
    };
    for (const HeaderDamage& damage : cases) {
        SCOPED_TRACE(damage.what);
        std::string image = GoodImage();
        damage.damage(image);
        // Without new checksums the CRC checks would fail as well and hide whether the field's own
        // check works.
        Reseal(image);
        EXPECT_THAT(UnpassedCheckNames(InspectBytes(image)), ElementsAreArray(damage.failing));
    }
}

TEST(ImageReaderTest, CrcFailuresGiveStoredAndComputedValue) {
    std::string image = GoodImage();
    // Read before it is overwritten: the data itself stays as it is, so this is the value the
    // reader has to compute.
    const std::uint32_t dataCrc = LoadBigEndian32(At(image, kDataCrcOffset));
    StoreBigEndian32(At(image, kHeaderCrcOffset), 0x01020304);
    StoreBigEndian32(At(image, kDataCrcOffset), 0x0A0B0C0D);

    const ImageReport report = InspectBytes(image);
    EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("header CRC", "data CRC"));
    // The header CRC is recomputed over the header as it stands, new data CRC included.
    EXPECT_THAT(report.Find(kCheckHeaderCrc)->detail, HasSubstr("stored 0x01020304, computed 0x"));
    char expected[64];
    // Needs 39 of the 64 bytes, the terminator included. %08X keeps leading zeros, as the reader's
    // message must too.
    std::snprintf(expected, sizeof expected, "stored 0x0A0B0C0D, computed 0x%08X", dataCrc);
    EXPECT_THAT(report.Find(kCheckDataCrc)->detail, HasSubstr(expected));
}

// Like HeaderDamage, but with a whole payload to seal. The detail is searched for in the first
// name of failing only, so the order of that list matters here too.
struct PayloadCase {
    const char* what;
    std::string payload;
    Names failing;
    std::string detail;  // found in the first failing check
};

TEST(ImageReaderTest, PayloadProblemsHaveTheirOwnVerdict) {
    // The version entry is where it belongs, so the cases using this list differ from a good
    // payload only in compression or tar flavour.
    const std::vector<MemberSpec> versionFirst{{"./user_ver", "1.2.3.4"}, {"a", "x"}};
    const std::string whole = MakePayload("1.2.3.4", {{"big", PatternBytes(100000)}});
    // In the pax case, a name of 120 bytes without a slash does not fit ustar's 100-byte name
    // field, which makes libarchive write an extended header. A payload cut near its end still
    // gives up its version entry, so one check fails; cut in the middle, it fails four.
    const PayloadCase cases[] = {
        {"not compressed", MakeArchive(versionFirst, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE),
         {"payload compression"}, "not gzip"},
        {"pax extended header",
         MakeArchive({{"./user_ver", "1.2.3.4"}, {std::string(120, 'n'), "x"}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                     ARCHIVE_FILTER_GZIP),
         {"payload format"}, "pax"},
        {"gnu tar headers", MakeArchive(versionFirst, ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FILTER_GZIP),
         {"payload format"}, "GNU tar"},
        {"version entry second",
         MakeArchive({{"a", "x"}, {"./user_ver", "1.2.3.4"}}, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP),
         {"version entry", "version numbers"}, "the first entry is \"a\""},
        {"a folder entry", MakePayload("1.2.3.4", {{"dir", "", 0040000}}), {"entry types"}, "\"dir/\""},
        {"version text of other numbers", MakePayload("1.2.3.5", {}), {"version numbers"},
         "header holds 1.2.3.4, \"./user_ver\" gives 1.2.3.5"},
        {"cut within the last entry", whole.substr(0, whole.size() - 100), {"payload entries"},
         "entry \"big\": truncated gzip input"},
        // libarchive cannot even open a gzip stream that ends within its first block.
        {"cut in the middle", whole.substr(0, whole.size() / 2),
         {"payload format", "version entry", "payload entries", "version numbers"}, "truncated gzip input"},
        {"gzip of no tar", MakeArchive({{"x", "not a tar archive at all"}}, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP),
         {"payload format", "version entry", "payload entries", "version numbers"}, "Unrecognized archive format"},
    };
    for (const PayloadCase& test : cases) {
        SCOPED_TRACE(test.what);
        const ImageReport report = InspectBytes(SealImage(test.payload, kVersion));
        const Names failing = UnpassedCheckNames(report);
        EXPECT_THAT(failing, ElementsAreArray(test.failing));
        // The EXPECT above does not end the test, and front() of an empty list would be undefined.
        if (!failing.empty()) {
            EXPECT_THAT(report.Find(failing.front())->detail, HasSubstr(test.detail));
        }
    }
}

struct LimitCase {
    const char* what;
    std::function<void(PayloadLimits&)> tighten;
    std::string detail;
};

TEST(ImageReaderTest, BoundsStopTheListingWithAReason) {
    // The megabyte of zeros packs into very little, so the bound on unpacked bytes has to count
    // what comes out of gzip, not the size of the image.
    const std::string image = SealImage(
        MakePayload("1.2.3.4", {{"a", "x"}, {"long-name-here", "y"}, {"zeros", std::string(1 << 20, '\0')}}),
        kVersion);
    // A name limit of 10 still admits "./user_ver", which is exactly 10 bytes long, and stops at
    // "long-name-here" with 14. For all names together, "a" and "long-name-here" alone take 1 + 14
    // = 15 bytes, more than 12.
    const LimitCase cases[] = {
        {"entries", [](PayloadLimits& l) { l.maxEntries = 2; }, "more than 2 entries"},
        {"name length", [](PayloadLimits& l) { l.maxNameLength = 10; }, "has a name of 14 bytes, more than 10"},
        {"all names", [](PayloadLimits& l) { l.maxNameBytes = 12; }, "take more than 12 bytes"},
        {"unpacked bytes", [](PayloadLimits& l) { l.maxUnpackedBytes = 100000; }, "more than 100000 bytes"},
    };
    for (const LimitCase& test : cases) {
        SCOPED_TRACE(test.what);
        PayloadLimits limits;
        test.tighten(limits);
        const ImageReport report = InspectBytes(image, limits);
        // The version checks still pass, because the version entry is read before a bound is met.
        EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("payload entries"));
        EXPECT_THAT(report.Find(kCheckEntries)->detail, HasSubstr(test.detail));
    }
}

TEST(ImageReaderTest, LongVersionTextIsKeptInPartOnly) {
    PayloadLimits limits;
    // Of the 7 characters only "1.2" is kept. A part of the text can neither confirm nor
    // contradict the header's numbers, so the comparison is NotChecked rather than Failed.
    limits.maxVersionTextLength = 3;
    const ImageReport report = InspectBytes(SealImage(MakePayload("1.2.3.4", {}), kVersion), limits);
    EXPECT_EQ(report.payload.versionText, "1.2");
    EXPECT_FALSE(report.payload.versionTextComplete);
    EXPECT_THAT(UnpassedCheckNames(report), ElementsAre("version numbers"));
    EXPECT_EQ(report.Find(kCheckVersionNumbers)->verdict, CheckVerdict::NotChecked);
}

TEST(InspectImageFileTest, ReadsRegularFilesOnly) {
    TempFolder folder;
    const std::string image = GoodImage();
    const std::string good = folder.WriteFile("good.bin", image);
    ImageReport report;
    // The status tells only whether the file could be read; whether it holds a sound image is for
    // the report to say.
    ASSERT_TRUE(InspectImageFile(good, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.fileLength, image.size());

    struct Unreadable {
        std::string path;
        std::string reason;
    };
    const Unreadable cases[] = {
        {folder.Path("missing.bin"), "No such file or directory"},
        {folder.MakeFolder("folder"), "not a regular file"},
        // Opening must not wait for a writer.
        {folder.MakeFifo("fifo"), "not a regular file"},
    };
    for (const Unreadable& test : cases) {
        SCOPED_TRACE(test.path);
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
    ASSERT_EQ(::truncate(path.c_str(), off_t{INT32_MAX} + 1), 0);
    ImageReport report;
    // The file is now 2147483648 bytes long, one more than a signed 32-bit length holds. That is a
    // verdict in the report, not a failure to read: the untouched header still passes its CRC,
    // while the data is not checksummed.
    ASSERT_TRUE(InspectImageFile(path, report).ok());
    EXPECT_EQ(report.fileLength, std::uint64_t{INT32_MAX} + 1);
    EXPECT_EQ(report.Find(kCheckLength)->verdict, CheckVerdict::Failed);
    EXPECT_EQ(report.Find(kCheckHeaderCrc)->verdict, CheckVerdict::Passed);
    EXPECT_EQ(report.Find(kCheckDataCrc)->verdict, CheckVerdict::NotChecked);
    // Tells a payload that was not looked into from one that has no entries.
    EXPECT_FALSE(report.payloadListed);
}

}  // namespace
