/*
 * Tests the walk through a loaded image's entries: what the visitor gets, in which order, and how
 * the walk ends on damage or on the visitor's own failure. Load writes the built bytes into a
 * temporary folder and loads them from there; ReadAll then visits the image and copies entries and
 * data into Seen records. The damaged images used here still load, so their faults show in the
 * report or in the status of the walk.
 */
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/image_bytes.h"
#include "reader/image_reader.h"
#include "support/temp_folder.h"

namespace zandrel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::int32_t kVersion[kVersionCount] = {1, 2, 3, 4};

// What a visitor saw of one entry, its data included.
struct Seen {
    PayloadEntry entry;
    std::string data;
};

Status ReadAll(const LoadedImage& image, std::vector<Seen>& seen) {
    return ReadImageEntries(image, [&seen](const PayloadEntry& entry, PayloadEntryData& data) {
        // The record is added before its data is read, so an entry whose data breaks off is still
        // in `seen`, with the part that arrived.
        seen.push_back({entry, {}});
        return data.Read([&seen](const std::uint8_t* bytes, std::size_t length) {
            // The data may come in several pieces, so each is appended. back() is the right
            // record, as no entry is added while Read runs.
            seen.back().data.append(reinterpret_cast<const char*>(bytes), length);
            return Status::Ok();
        });
    });
}

LoadedImage Load(const TempFolder& folder, const std::string& bytes) {
    LoadedImage image;
    const Status loaded = LoadImageFile(folder.WriteFile("image.bin", bytes), image);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    return image;
}

TEST(ImageEntriesTest, EntriesComeInArchiveOrderWithTheirHeadersAndData) {
    TempFolder folder;
    MemberSpec tool{"./pkg/tool", std::string(200'000, 'x'), 0100000, 0755};
    tool.modificationTime = 1'700'000'000;
    const LoadedImage image =
        Load(folder,
             SealImage(MakePayload("1.2.3.4", {{"./a.txt", "alpha\n"}, {"./pkg/", "", 040000, 0755}, tool}), kVersion));
    // A folder and mode 0755 are not what a sound image holds, but they are read as they stand.
    std::vector<Seen> seen;
    const Status read = ReadAll(image, seen);
    ASSERT_TRUE(read.ok()) << read.message();
    // Three members were given; the fourth is the version entry that MakePayload puts first.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].entry.name, "./user_ver");
    EXPECT_EQ(seen[0].data, "1.2.3.4");
    EXPECT_EQ(seen[1].entry.name, "./a.txt");
    EXPECT_EQ(seen[1].entry.type, PayloadEntryType::File);
    EXPECT_EQ(seen[1].data, "alpha\n");
    EXPECT_EQ(seen[2].entry.type, PayloadEntryType::Directory);
    EXPECT_EQ(seen[3].entry.permissions, 0755u);
    EXPECT_EQ(seen[3].entry.size, 200'000);
    EXPECT_EQ(seen[3].entry.modificationTime, 1'700'000'000);
    EXPECT_EQ(seen[3].data, tool.data);
}

TEST(ImageEntriesTest, EntriesOtherThanFilesAndFoldersSayWhatTheyAre) {
    TempFolder folder;
    const LoadedImage image = Load(folder, SealImage(MakePayload("1.2.3.4",
                                                                 {
                                                                     {"./link", "", AE_IFLNK, 0777, "/etc/passwd"},
                                                                     {"./a", "a"},
                                                                     {"./same", "", AE_IFREG, 0644, "./a"},
                                                                     {"./tty", "", AE_IFCHR},
                                                                     {"./disk", "", AE_IFBLK},
                                                                     {"./pipe", "", AE_IFIFO},
                                                                 }),
                                                     kVersion));
    std::vector<std::string> described;
    // The visitor leaves the data unread, and the walk has to reach the next entry all the same.
    const Status read = ReadImageEntries(image, [&described](const PayloadEntry& entry, PayloadEntryData&) {
        // Devices and pipes have no link target, hence the blank at the end of their expected
        // strings.
        if (entry.type == PayloadEntryType::Other) described.push_back(entry.otherType + " " + entry.linkTarget);
        return Status::Ok();
    });
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_THAT(described, ElementsAre("symbolic link /etc/passwd", "hard link ./a", "character device ",
                                       "block device ", "FIFO "));
}

TEST(ImageEntriesTest, DamageEndsTheReadingNamingTheImageAfterTheEntriesBeforeIt) {
    TempFolder folder;
    const std::string payload = MakePayload("1.2.3.4", {{"./a", "a"}, {"./b", std::string(300'000, 'b')}});
    // Cut inside the last entry's data and sealed again, so only the payload is wrong.
    const LoadedImage image = Load(folder, SealImage(payload.substr(0, payload.size() - 40), kVersion));
    std::vector<Seen> seen;
    const Status read = ReadAll(image, seen);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.facts().kind, FailureKind::PayloadUnreadable);
    EXPECT_THAT(read.message(), HasSubstr(image.path));
    // Two are certain, "./user_ver" and "./a". Whether "./b" was announced before its data broke
    // off is left open.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].entry.name, "./a");
}

TEST(ImageEntriesTest, AVisitorsFailureEndsTheReading) {
    TempFolder folder;
    const LoadedImage image = Load(folder, SealImage(MakePayload("1", {{"./a", "a"}, {"./b", "b"}}), kVersion));
    int visits = 0;
    const Status read = ReadImageEntries(image, [&visits](const PayloadEntry&, PayloadEntryData&) {
        ++visits;
        // Returned for the first entry, "./user_ver", so two more are left that must not be
        // visited.
        return Failure::NotFolder("/x");
    });
    EXPECT_EQ(read.facts().kind, FailureKind::NotFolder);
    EXPECT_EQ(visits, 1);
}

TEST(ImageEntriesTest, AHeaderThatOverstatesThePayloadReadsToTheFilesEnd) {
    TempFolder folder;
    std::string bytes = SealImage(MakePayload("1.2.3.4", {{"./a", "a"}}), kVersion);
    // The length is big-endian, so this sets its highest byte: the header now claims at least
    // 0x7f000000 bytes. The CRCs stay as they were.
    bytes[kPayloadLengthOffset] = '\x7f';  // far beyond the file
    const LoadedImage image = Load(folder, bytes);
    EXPECT_FALSE(image.report.sound());
    // The claim is cut down to what follows the header, so the image trailer is counted in.
    EXPECT_EQ(image.payloadSize(), bytes.size() - kImageHeaderSize);
    std::vector<Seen> seen;
    EXPECT_TRUE(ReadAll(image, seen).ok());
    // The trailer's bytes after the gzip stream add no entry to "./user_ver" and "./a".
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace zandrel
