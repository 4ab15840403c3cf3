/*
 * Checks the payload archive, a gzip-compressed ustar stream that opens with a "./user_ver" entry,
 * by writing it to a temporary folder and reading it back. Success cases go through libarchive,
 * zlib, the system's tar and gzip, and a plain tar stream built here for comparison. Failure cases
 * check the message and, in places, the structured facts behind it: bad source files come from a
 * parameter table, a change during the read is staged through a progress callback, and clashing
 * entry names must be refused before output starts.
 */
#include "payload/payload_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/file_handle.h"
#include "file_change.h"
#include "gzip_stream.h"
#include "payload/source_walk.h"
#include "support/archive_reader.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// Gives each test its own temporary folder and one archive path in it. Tests that write several
// times use that same path again, so each result must be read before the next write.
class PayloadArchiveTest : public ::testing::Test {
protected:
    std::string ArchivePath() const { return temp_.Path("UserApp.bintmp~"); }

    // Writes the archive, which must succeed, and reads it back.
    ArchiveContents WriteAndRead(const std::string& versionText, const std::vector<SourceEntry>& entries) {
        const Status status = WritePayloadArchive(ArchivePath().c_str(), versionText, entries);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void.
        // After a failure the contents still go back to the caller, whose member count check then
        // stops the test.
        EXPECT_TRUE(status.ok()) << status.message();
        ArchiveContents contents;
        EXPECT_TRUE(ReadArchive(ArchivePath(), contents));
        return contents;
    }

    TempFolder temp_;
};

// Every entry is a regular file with mode 0644 and no other field set.
void ExpectPlainFile(const ArchiveMember& member, const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(member.name, name);
    EXPECT_EQ(member.fileType, static_cast<unsigned>(AE_IFREG));
    EXPECT_EQ(member.permissions, 0644);
    EXPECT_EQ(member.size, static_cast<std::int64_t>(bytes.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of binary data.
    EXPECT_TRUE(member.bytes == bytes) << "content differs";
    EXPECT_EQ(member.mtime, 0);
    EXPECT_EQ(member.uid, 0);
    EXPECT_EQ(member.gid, 0);
    EXPECT_EQ(member.owner, "");
    EXPECT_EQ(member.group, "");
}

TEST_F(PayloadArchiveTest, VersionEntryFirstThenFilesInListOrder) {
    struct File {
        std::string archiveName;
        std::string bytes;
    };
    // Sizes around the 8192-byte chunk, non-ASCII names, names at ustar's
    // limits: 100 bytes without a folder part, 255 split at a "/".
    const std::vector<File> files = {
        {"empty.bin", ""},
        {"pkg/one.bin", "x"},
        {"pkg/chunk.bin", PatternBytes(8192, 2)},
        {"pkg/three-chunks.bin", PatternBytes(3 * 8192, 3)},
        {"pkg/odd.bin", PatternBytes(3 * 8192 + 17, 4)},
        {"pkg/One.bin", "again"},  // the device tells case apart
        {"固件/数据.bin", "中文"},
        {"/leading-slash.bin", "s"},
        {std::string(100, 'n'), "100"},
        {std::string(154, 'p') + "/" + std::string(100, 'n'), "255"},
    };
    std::vector<SourceEntry> entries;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Sources are named by index, not by entry name: "pkg/one.bin" and "pkg/One.bin" would be
        // one file on a file system that ignores case, and "/leading-slash.bin" is no name for a
        // file in this folder.
        const std::string path = temp_.WriteFile("src/" + std::to_string(i), files[i].bytes);
        entries.push_back({path, files[i].archiveName, SourceKind::File});
    }

    const ArchiveContents contents = WriteAndRead("1.2.3.4", entries);
    EXPECT_EQ(contents.filter, ARCHIVE_FILTER_GZIP);
    EXPECT_EQ(contents.format, ARCHIVE_FORMAT_TAR_USTAR);
    ASSERT_THAT(contents.members, SizeIs(files.size() + 1));
    ExpectPlainFile(contents.members[0], "./user_ver", "1.2.3.4");
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The version entry takes index 0, so file i is member i + 1.
        ExpectPlainFile(contents.members[i + 1], files[i].archiveName, files[i].bytes);
    }
}

TEST_F(PayloadArchiveTest, VersionTextIsStoredExactlyAsTyped) {
    // The empty text must still give an entry, of size 0. The last text is built with its length,
    // 3, so that the zero byte is part of it; code that measured the text as a C string would
    // store only "a".
    for (const std::string& text : {std::string(), std::string("1.2.3.4"), std::string(" v1.2\r\n"),
                                    std::string("not a version"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(text);
        const ArchiveContents contents = WriteAndRead(text, {});
        ASSERT_THAT(contents.members, SizeIs(1));
        ExpectPlainFile(contents.members[0], "./user_ver", text);
    }
}

TEST_F(PayloadArchiveTest, FolderRecordGivesAFolderEntryWithoutData) {
    const std::string folder = temp_.MakeFolder("pkg");
    const ArchiveContents contents = WriteAndRead("1", {{folder, "pkg", SourceKind::Directory}});
    ASSERT_THAT(contents.members, SizeIs(2));
    // The record says "pkg"; the slash at the end is how a folder's name comes back from the
    // archive.
    EXPECT_EQ(contents.members[1].name, "pkg/");
    EXPECT_EQ(contents.members[1].fileType, static_cast<unsigned>(AE_IFDIR));
    EXPECT_EQ(contents.members[1].permissions, 0644);
    EXPECT_EQ(contents.members[1].bytes, "");
}

// Read back with libarchive: the ids as given (the largest the header holds
// included), names empty, and no entry carries a time of its own, whatever
// its file's or folder's.
TEST_F(PayloadArchiveTest, HeaderFieldsCarryTheIdsAndNeverATime) {
    std::vector<SourceEntry> entries;
    // The last two times would not even fit the header's plain octal field: its 11 digits end at
    // 8589934591, below 9000000000, and have no sign for a day before 1970. A time that leaked
    // into an entry would differ from 0 in each case.
    for (const std::int64_t modified :
         {std::int64_t{1'000'000}, std::int64_t{1'700'000'000}, std::int64_t{9'000'000'000}, std::int64_t{-86'400}}) {
        const std::string name = "file-" + std::to_string(modified);
        const std::string path = temp_.WriteFile("src/" + name, name);
        SetModificationTime(path, modified);
        entries.push_back({path, name, SourceKind::File});
    }
    const std::string folder = temp_.MakeFolder("src/folder");
    SetModificationTime(folder, 1'800'000'000);
    entries.push_back({folder, "folder", SourceKind::Directory});

    for (const std::int64_t id : {std::int64_t{0}, std::int64_t{1000}, kMaxEntryId}) {
        SCOPED_TRACE(id);
        EntryHeaderFields fields;
        fields.ownerId = id;
        // The middle round uses owner 1000 with group 100, so that two swapped fields would show;
        // in the other rounds both ids are equal.
        fields.groupId = id == 1000 ? 100 : id;
        const Status status = WritePayloadArchive(ArchivePath().c_str(), "1.2.3.4", entries, fields);
        ASSERT_TRUE(status.ok()) << status.message();
        ArchiveContents contents;
        ASSERT_TRUE(ReadArchive(ArchivePath(), contents));
        // The same entries are written for each id, and the count includes the version entry,
        // which must carry the ids too.
        ASSERT_THAT(contents.members, SizeIs(entries.size() + 1));
        for (const ArchiveMember& member : contents.members) {
            SCOPED_TRACE(member.name);
            EXPECT_EQ(member.mtime, 0);
            EXPECT_EQ(member.uid, fields.ownerId);
            EXPECT_EQ(member.gid, fields.groupId);
            EXPECT_EQ(member.owner, "");
            EXPECT_EQ(member.group, "");
            EXPECT_EQ(member.permissions, 0644);
        }
    }
}

TEST_F(PayloadArchiveTest, SystemTarListsTheWalkedFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "runs the system's tar through a POSIX shell";
#else
    temp_.WriteFile("pkg/lib/core.dat", PatternBytes(9000));
    std::vector<SourceEntry> entries;
    // The folder item expands to the file below it, named from the folder's own name on:
    // "pkg/lib/core.dat". The folders themselves give no entry here, hence two lines in the
    // listing.
    ASSERT_TRUE(AppendSourceEntries({{temp_.Path("pkg"), SourceKind::Directory}}, entries).ok());
    ASSERT_TRUE(WritePayloadArchive(ArchivePath().c_str(), "1.0.0.1", entries).ok());

    // Error output is merged into the listing, so a warning from tar adds a line and breaks the
    // count below, even when tar exits with success.
    const std::string command = "tar -tvzf '" + ArchivePath() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) listing += buffer;
    // pclose waits for the shell and returns its wait status, which is 0 only after a normal exit
    // with code 0.
    ASSERT_EQ(pclose(pipe), 0) << listing;

    std::vector<std::string> lines;
    // Takes the text between line ends; "a\nb\n" gives "a" from position 0 and "b" from position
    // 2. Text after the last line end would be dropped.
    for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(listing.substr(start, end - start));
    }
    // "-rw-r--r-- 0/0    9000 1970-01-01 00:00 pkg/lib/core.dat"
    ASSERT_THAT(lines, SizeIs(2)) << listing;
    EXPECT_THAT(lines[0], MatchesRegex("-rw-r--r-- .* 7 .* \\./user_ver"));
    EXPECT_THAT(lines[1], MatchesRegex("-rw-r--r-- .* 9000 .* pkg/lib/core\\.dat"));
#endif
}

// The tar stream libarchive writes for the same entries without compression.
std::string PlainTarStream(const std::string& versionText, const std::vector<std::string>& names,
                           const std::vector<std::string>& contents) {
    struct archive* archive = archive_write_new();
    archive_write_set_format_ustar(archive);
    // No padding after the last record, so the stream ends with tar's 1024 zero bytes and can be
    // compared as a whole.
    archive_write_set_bytes_in_last_block(archive, 1);
    // 64 MiB, far above the largest stream compared here, about 1.2 MB. libarchive writes into
    // this fixed buffer and cannot enlarge it.
    std::vector<char> buffer(64 << 20);
    // libarchive keeps this pointer and updates the count as it writes, so the variable must live
    // until the archive is closed.
    size_t used = 0;
    EXPECT_EQ(archive_write_open_memory(archive, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
    auto add = [archive](const std::string& name, const std::string& bytes) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // The size must be set before the header is written, since ustar stores it there and the
        // data that follows has to match it.
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        EXPECT_EQ(archive_write_header(archive, entry), ARCHIVE_OK);
        EXPECT_EQ(archive_write_data(archive, bytes.data(), bytes.size()), static_cast<la_ssize_t>(bytes.size()));
        archive_entry_free(entry);
    };
    add("./user_ver", versionText);
    for (std::size_t i = 0; i < names.size(); ++i) add(names[i], contents[i]);
    // Writes the end of the archive and flushes what is pending; the count of used bytes is
    // complete only after this.
    EXPECT_EQ(archive_write_close(archive), ARCHIVE_OK);
    archive_write_free(archive);
    return std::string(buffer.data(), used);
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The compressor cuts the tar stream into 128 KiB blocks. Around that size
// and over many blocks, for data of every kind, the payload is one gzip
// member that unpacks to exactly the plain tar stream.
TEST_F(PayloadArchiveTest, PayloadUnpacksToThePlainTarStreamAcrossBlocks) {
    constexpr std::size_t kBlock = 128 * 1024;
    // "./user_ver" with "1.2.3.4" and one file's header take 1536 bytes, the end 1024.
    constexpr std::size_t kAround = kBlock - 2560;
    // With kAround, 128512 bytes, the stream is 1536 + 128512 + 1024 = 131072 bytes, exactly one
    // block. One tar record of 512 bytes less or more puts the end just before or just after the
    // boundary. The last size pads to 1180160 bytes and gives a stream of 1182720: nine full
    // blocks and 3072 bytes of a tenth.
    const std::vector<std::size_t> sizes = {0, 1, kAround - 512, kAround, kAround + 512, 9 * kBlock + 77};
    for (const char kind : {'r', 't', 'p', 'z'}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string("kind ") + kind + ", size " + std::to_string(size));
            const std::string bytes = kind == 'r'   ? IncompressibleBytes(size, 3)
                                      : kind == 't' ? TextBytes(size, 3)
                                      : kind == 'p' ? RepeatingBytes(size, 20000, 3)
                                                    : std::string(size, '\0');
            const std::string file = temp_.WriteFile("data.bin", bytes);
            ASSERT_TRUE(
                WritePayloadArchive(ArchivePath().c_str(), "1.2.3.4", {{file, "data.bin", SourceKind::File}}).ok());

            std::string unpacked;
            ASSERT_TRUE(InflateSingleMember(ReadWholeFile(ArchivePath()), unpacked));
            // An exact comparison also covers headers, padding and the end records, which reading
            // the members back would not show.
            EXPECT_TRUE(unpacked == PlainTarStream("1.2.3.4", {"data.bin"}, {bytes}));
            ArchiveContents contents;
            ASSERT_TRUE(ReadArchive(ArchivePath(), contents));
            ASSERT_THAT(contents.members, SizeIs(2));
            EXPECT_TRUE(contents.members[1].bytes == bytes);
#ifndef _WIN32
            // gzip's own check, through the shell; the quotes keep the path one word.
            EXPECT_EQ(std::system(("gzip -t '" + ArchivePath() + "'").c_str()), 0);
#endif
        }
    }
}

TEST_F(PayloadArchiveTest, SameFilesGiveTheSamePayloadWhateverTheThreads) {
    // 3 MiB of data plus 2560 bytes of tar framing fill 24 blocks and start a 25th, enough to keep
    // four threads busy at once.
    const std::string file = temp_.WriteFile("data.bin", TextBytes(3 << 20));
    std::string reference;
    for (const unsigned jobs : {1u, 2u, 4u}) {
        SCOPED_TRACE(jobs);
        FileHandle out;
        ASSERT_TRUE(
            FileHandle::CreateForWriting(ArchivePath(), FailureKind::CreateTemporary, Action::CreateArchive, out).ok());
        // The overload with PayloadOutput takes an open handle and the thread count, and leaves
        // closing to the caller.
        ASSERT_TRUE(WritePayloadArchive(PayloadOutput{out.get(), ArchivePath(), jobs}, "1",
                                        {{file, "data.bin", SourceKind::File}})
                        .ok());
        // Closed before the read, so that the comparison sees the finished file and a late write
        // error fails the test.
        ASSERT_TRUE(out.Close(ArchivePath()).ok());
        const std::string payload = ReadWholeFile(ArchivePath());
        if (reference.empty()) reference = payload;
        EXPECT_TRUE(payload == reference);
    }
}

// Each failure names the file at fault.
struct FailureCase {
    // Also becomes the end of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string label;
    // Points the record at the file at fault; false, with a reason, when
    // this machine cannot build the situation.
    std::function<bool(const TempFolder&, SourceEntry&, std::string& skipReason)> prepare;
    // Text the message must contain besides the quoted source path.
    std::string reason;
};

// gtest finds this by its name and the argument's namespace. Without it, a failing test would show
// the parameter as raw bytes.
void PrintTo(const FailureCase& failureCase, std::ostream* out) {
    *out << failureCase.label;
}

class PayloadArchiveFailureTest : public PayloadArchiveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PayloadArchiveFailureTest, FailsNamingTheFile) {
    // The preparation step fills in the path, and in the two cases about long names it replaces
    // the entry name as well.
    SourceEntry bad{"", "bad.bin", SourceKind::File};
    std::string skipReason;
    if (!GetParam().prepare(temp_, bad, skipReason)) GTEST_SKIP() << skipReason;

    // Good files before and after, so the failure cannot hide among them.
    const std::vector<SourceEntry> entries = {
        {temp_.WriteFile("before.bin", "before"), "before.bin", SourceKind::File},
        bad,
        {temp_.WriteFile("after.bin", "after"), "after.bin", SourceKind::File},
    };
    const Status status = WritePayloadArchive(ArchivePath().c_str(), "1.2.3.4", entries);
    ASSERT_FALSE(status.ok());
    // The quotes are part of the match, so a longer path that merely contains this one does not
    // pass.
    EXPECT_THAT(status.message(), HasSubstr("\"" + bad.sourcePath + "\""));
    EXPECT_THAT(status.message(), HasSubstr(GetParam().reason));
}

#ifndef _WIN32
// Takes the first candidate that exists, is a regular file of reported size 4096 and may be read.
// Not every kernel or container offers all of them, so when none fits, the reason is set and the
// case is skipped instead of failing.
bool UseFirstSysFileThatReadsShort(SourceEntry& entry, std::string& skipReason) {
    // Attribute files report a size of 4096 and read far fewer bytes.
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state",
                             "/sys/kernel/kexec_loaded", "/sys/devices/system/cpu/online"}) {
        struct stat st;
        if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 4096 && access(path, R_OK) == 0) {
            entry.sourcePath = path;
            return true;
        }
    }
    skipReason = "no readable sysfs attribute file here";
    return false;
}
#endif

// On Windows four cases remain: Vanished, Folder and the two about long names. Each preparation
// leaves the entry pointing at the bad file and returns true, or returns false to skip.
const FailureCase kFailureCases[] = {
    {"Vanished",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         // Created and then removed, so the path is one that could exist and only the file is
         // missing.
         entry.sourcePath = temp.WriteFile("gone.bin", "gone");
         return std::remove(entry.sourcePath.c_str()) == 0;
     },
     "cannot read the size of"},
// Links, /proc, /sys, FIFOs, sockets and devices: POSIX systems only.
#ifndef _WIN32
    {"DanglingLink",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         // The link itself exists but its target does not, so the error appears only when the link
         // is followed.
         entry.sourcePath = temp.MakeSymlink("dangling", "missing.bin");
         return true;
     },
     "No such file"},
    {"GrewAfterSizing",  // /proc files report size 0, then read bytes
     [](const TempFolder&, SourceEntry& entry, std::string&) {
         entry.sourcePath = "/proc/self/status";
         return true;
     },
     "grew"},
    {"ShrankAfterSizing",
     [](const TempFolder&, SourceEntry& entry, std::string& skipReason) {
         return UseFirstSysFileThatReadsShort(entry, skipReason);
     },
     "shrank"},
    {"Fifo",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The
         // refusal has to rest on the file's type, or the test would hang.
         entry.sourcePath = temp.MakeFifo("pipe");
         return true;
     },
     "is a FIFO, not a regular file"},
    {"Socket",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         entry.sourcePath = temp.MakeSocket("sock");
         return true;
     },
     "is a socket, not a regular file"},
    {"Device",
     [](const TempFolder&, SourceEntry& entry, std::string&) {
         // Reading this device never reaches an end, so it too must be refused by its type.
         entry.sourcePath = "/dev/zero";
         return true;
     },
     "is a device, not a regular file"},
#endif
    {"Folder",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         entry.sourcePath = temp.MakeFolder("folder");
         return true;
     },
     "is a folder, not a regular file"},
#ifndef _WIN32
    {"Unopenable",  // write-only for everyone, root included
     [](const TempFolder&, SourceEntry& entry, std::string& skipReason) {
         entry.sourcePath = "/proc/sys/vm/drop_caches";
         // Tries the real open, since the mode bits alone do not tell what this user or kernel
         // allows. A failed open is the situation wanted; a successful one means the case cannot
         // be built here.
         const int fd = open(entry.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
         if (fd < 0) return true;
         close(fd);
         skipReason = entry.sourcePath + " can be opened for reading here";
         return false;
     },
     "cannot open"},
#endif
    {"NameWithoutFolderPartOver100Bytes",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         entry.sourcePath = temp.WriteFile("long.bin", "l");
         // One byte over the 100 of ustar's name field, with no "/" at which the name could be
         // split.
         entry.archiveName = std::string(101, 'n');
         return true;
     },
     "Pathname too long"},
    {"NameOver255Bytes",
     [](const TempFolder& temp, SourceEntry& entry, std::string&) {
         entry.sourcePath = temp.WriteFile("long.bin", "l");
         // 155 bytes fill the prefix field exactly, but the 101 after the "/" are one too many for
         // the name field; the whole is 257 bytes.
         entry.archiveName = std::string(155, 'p') + "/" + std::string(100, 'n') + "x";
         return true;
     },
     "Pathname too long"},
};

// The label replaces gtest's running number, giving names such as
// SourceFiles/PayloadArchiveFailureTest.FailsNamingTheFile/Vanished.
INSTANTIATE_TEST_SUITE_P(SourceFiles, PayloadArchiveFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return info.param.label; });

// Runs an action once, where the first chunk of file data has been packed.
class ActAfterFirstChunk : public PackProgress {
public:
    explicit ActAfterFirstChunk(std::function<void(std::uint64_t)> action) : action_(std::move(action)) {}
    void Started(std::uint64_t) override {}
    void Packing(const std::string&) override {}
    void Packed(std::uint64_t packedBytes) override {
        // The exchange empties the member before the action runs, so later calls find nothing to
        // do.
        if (action_) std::exchange(action_, nullptr)(packedBytes);
    }
    // Never asks to stop, so a failure of the run comes from the changed file and not from a
    // cancel.
    bool StopRequested() override { return false; }

private:
    std::function<void(std::uint64_t)> action_;
};

// A file written over at its own length while it is read would give an
// entry of the old head and the new tail, which was never on disk, of
// exactly the size its header gives. Its times tell, also when the writer
// sets the modification time back.
TEST_F(PayloadArchiveTest, FileWrittenOverWhileReadFailsNamingIt) {
    struct Case {
        const char* label;
        bool modificationTimeSetBack;
    };
    for (const Case c : {Case{"modification time an hour later", false}, Case{"modification time set back", true}}) {
        SCOPED_TRACE(c.label);
        const std::string old = PatternBytes(100000, 1);
        // The same length but a different pattern, so neither the size nor a short read can give
        // the change away.
        const std::string fresh = PatternBytes(old.size(), 2);
        const std::string file = temp_.WriteFile("data.bin", old);
        // An hour after the old time, past any clock's granularity, or the old time itself.
        const std::int64_t modified =
            TimesOf(file).modified + (c.modificationTimeSetBack ? 0 : 3600 * kFileTimeUnitsPerSecond);
        // Else the write could carry the very change time the file has.
        WaitUntilChangesShow(file, temp_.Path("probe"));
        // A failed ASSERT leaves only this callback, not the test. The overwrite is then missed,
        // the packing succeeds, and the status check below fails.
        ActAfterFirstChunk progress([&](std::uint64_t packed) {
            ASSERT_LT(packed, old.size());  // the write lands in the middle of the read
            OverwriteInPlace(file, fresh, modified);
        });

        FileHandle out;
        ASSERT_TRUE(
            FileHandle::CreateForWriting(ArchivePath(), FailureKind::CreateTemporary, Action::CreateArchive, out).ok());
        const Status status = WritePayloadArchive(PayloadOutput{out.get(), ArchivePath(), 1, &progress}, "1.2.3.4",
                                                  {{file, "data.bin", SourceKind::File}});
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr("\"" + file + "\" changed while it was being packed"));
        EXPECT_EQ(status.facts().kind, FailureKind::FileChanged);
        EXPECT_EQ(status.facts().subject, file);
        // Confirms that the overwrite took place with the time intended. In the second round this
        // is the file's old time, so comparing modification times alone would miss the change.
        EXPECT_EQ(TimesOf(file).modified, modified);
    }
}

// libarchive's refusal of a name ustar cannot hold keeps the errno value it
// came with, by which the dialog says the cause in its own words.
TEST_F(PayloadArchiveTest, NameTooLongForUstarKeepsItsErrno) {
    const std::string file = temp_.WriteFile("long.bin", "l");
    const Status status =
        WritePayloadArchive(ArchivePath().c_str(), "1", {{file, std::string(101, 'n'), SourceKind::File}});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.facts().kind, FailureKind::AddToArchive);
    EXPECT_EQ(status.facts().subject, file);
    EXPECT_EQ(status.facts().error.source, ErrorSource::Errno);
    EXPECT_EQ(status.facts().error.code, static_cast<std::uint32_t>(ENAMETOOLONG));
    EXPECT_EQ(status.facts().error.text, "Pathname too long");
    // The whole message is compared: the source, the entry name, the archive and the cause, in
    // that order.
    EXPECT_EQ(status.message(), "cannot add \"" + file + "\" as \"" + std::string(101, 'n') +
                                    "\" to the payload archive \"" + ArchivePath() + "\": Pathname too long");
}

// Sources whose entries would unpack onto one another, or onto
// "./user_ver", are refused before a byte is written, naming both sources
// and the entry: unpacking would keep only one of them.
TEST_F(PayloadArchiveTest, EntriesThatWouldUnpackOntoOneAnotherAreRefused) {
    const std::string userVer = temp_.WriteFile("old/user_ver", "0.9.0.0");
    const std::string verFolder = temp_.MakeFolder("old2/user_ver");
    // Packing the folder gives the entry "user_ver/a", which needs a folder where the version
    // entry is already a file.
    const std::string inVerFolder = temp_.WriteFile("old2/user_ver/a", "a");
    const std::string a1 = temp_.WriteFile("d1/a.txt", "a1");
    const std::string a2 = temp_.WriteFile("d2/a.txt", "a2");
    const std::string d3 = temp_.MakeFolder("d3");
    const std::string cfg = temp_.WriteFile("d3/cfg", "c3");
    const std::string cfgFile = temp_.WriteFile("cfg", "c");
    // Ends in the same name as the folder d3, so the two items claim "d3" both as a file and as a
    // folder.
    const std::string d3File = temp_.WriteFile("files/d3", "a file named as the folder");
    struct Case {
        const char* what;
        // Expanded by AppendSourceEntries first, so the expected subject can be a file inside an
        // item and not the item itself.
        std::vector<SourceItem> items;
        FailureKind kind;
        // The other source stays empty for a clash with the version entry, which comes from no
        // file. The message may be just a part of the full text, as in the last case.
        std::string subject, other, entryName, message;
    };
    // The last two cases hold the same items in both orders and expect the same answer: the file
    // is the subject and the entry below it the other, whichever comes first.
    const Case cases[] = {
        {"a file named user_ver",
         {{userVer, SourceKind::File}},
         FailureKind::VersionEntryClash,
         userVer,
         "",
         "user_ver",
         "cannot pack \"" + userVer + "\": its entry \"user_ver\" would unpack onto the version entry \"./user_ver\""},
        {"a folder named user_ver",
         {{verFolder, SourceKind::Directory}},
         FailureKind::VersionEntryClash,
         inVerFolder,
         "",
         "user_ver/a",
         "cannot pack \"" + inVerFolder +
             "\": its entry \"user_ver/a\" would need a folder where the version entry \"./user_ver\" is"},
        {"two files of one name",
         {{a1, SourceKind::File}, {a2, SourceKind::File}},
         FailureKind::SameEntryPath,
         a1,
         a2,
         "a.txt",
         "cannot pack both \"" + a1 + "\" and \"" + a2 +
             "\": both would be the entry \"a.txt\", and unpacking keeps only one"},
        {"one folder twice",
         {{d3, SourceKind::Directory}, {d3, SourceKind::Directory}},
         FailureKind::SameEntryPath,
         cfg,
         cfg,
         "d3/cfg",
         "cannot pack \"" + cfg + "\" twice: both would be the entry \"d3/cfg\""},
        {"a file where a folder's files go",
         {{d3File, SourceKind::File}, {d3, SourceKind::Directory}},
         FailureKind::EntryBelowFile,
         d3File,
         cfg,
         "d3",
         "\"" + d3File + "\" would be the file \"d3\", but the entry \"d3/cfg\" of \"" + cfg +
             "\" needs a folder there"},
        {"the same, folder first",
         {{d3, SourceKind::Directory}, {d3File, SourceKind::File}},
         FailureKind::EntryBelowFile,
         d3File,
         cfg,
         "d3",
         "needs a folder there"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<SourceEntry> entries;
        ASSERT_TRUE(AppendSourceEntries(test.items, entries).ok());
        // Good files around them, so that the refusal cannot come from elsewhere.
        entries.insert(entries.begin(), {cfgFile, "cfg", SourceKind::File});
        entries.push_back({temp_.WriteFile("last.bin", "x"), "last.bin", SourceKind::File});
        const Status status = WritePayloadArchive(ArchivePath().c_str(), "1.2.3.4", entries);
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr(test.message));
        EXPECT_EQ(status.facts().kind, test.kind);
        EXPECT_EQ(status.facts().subject, test.subject);
        EXPECT_EQ(status.facts().other, test.other);
        EXPECT_EQ(status.facts().entryName, test.entryName);
        // An empty result covers both a file never created and one created but left empty.
        EXPECT_EQ(ReadWholeFile(ArchivePath()), "") << "nothing is written";
    }

    // Names that differ in a byte, case included, are different files; so
    // are "cfg" and the "d3/cfg" of a folder item.
    const std::vector<SourceEntry> apart = {{cfgFile, "cfg", SourceKind::File},
                                            {a1, "Cfg", SourceKind::File},
                                            {cfg, "d3/cfg", SourceKind::File},
                                            {a2, "user_ver.txt", SourceKind::File},
                                            {userVer, "USER_VER", SourceKind::File}};
    // Five files and the version entry. "USER_VER" is among them, so the version entry's name is
    // matched with case as well.
    EXPECT_THAT(WriteAndRead("1.2.3.4", apart).members, SizeIs(6));
}

// Names that are not written as they unpack still clash by where they land.
TEST_F(PayloadArchiveTest, NamesClashByThePathTheyUnpackTo) {
    const std::string file = temp_.WriteFile("f", "f");
    // Empty and "." parts drop out and ".." cancels the part before it, so "x/../user_ver" lands
    // on "user_ver" like the rest.
    for (const std::string name : {"./user_ver", "/user_ver", ".//user_ver", "x/../user_ver"}) {
        SCOPED_TRACE(name);
        const Status status = WritePayloadArchive(ArchivePath().c_str(), "1", {{file, name, SourceKind::File}});
        EXPECT_EQ(status.facts().kind, FailureKind::VersionEntryClash) << status.message();
    }
    for (const std::string name : {"./a", "/a", ".//a", "./x/../a"}) {
        SCOPED_TRACE(name);
        // Both entries use one source file, which shows that the clash is judged by entry path,
        // not by source.
        const Status status = WritePayloadArchive(ArchivePath().c_str(), "1",
                                                  {{file, "a", SourceKind::File}, {file, name, SourceKind::File}});
        EXPECT_EQ(status.facts().kind, FailureKind::SameEntryPath) << status.message();
        // The names differ as written, so the message quotes both; for equal names it gives the
        // one entry name instead.
        EXPECT_THAT(status.message(),
                    HasSubstr("their entries \"a\" and \"" + name + "\" would unpack to the same path"));
    }
}

TEST_F(PayloadArchiveTest, UnopenableFileFailsForOrdinaryUsers) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits do not lock a file on Windows";
#else
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; the Unopenable case covers it";
    const std::string locked = temp_.WriteFile("locked.bin", "l");
    // With all permission bits gone the size can still be read, as that depends on the folder, so
    // the failure comes from the open.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const Status status = WritePayloadArchive(ArchivePath().c_str(), "1", {{locked, "locked.bin", SourceKind::File}});
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("cannot open \"" + locked + "\""));
#endif
}

TEST_F(PayloadArchiveTest, ArchiveThatCannotBeWrittenFailsNamingIt) {
    const std::string file = temp_.WriteFile("data.bin", "d");
    // A missing folder and a folder fail at creation; /dev/full takes the
    // file but refuses the bytes, which only the close writes out.
    std::vector<std::string> archivePaths = {temp_.Path("missing/UserApp.bintmp~"), temp_.MakeFolder("folder")};
#ifndef _WIN32
    archivePaths.push_back("/dev/full");
#endif
    for (const std::string& archivePath : archivePaths) {
        SCOPED_TRACE(archivePath);
        const Status status = WritePayloadArchive(archivePath.c_str(), "1", {{file, "data.bin", SourceKind::File}});
        EXPECT_FALSE(status.ok());
        // Wherever the failure arises, at creation or at the close, the message must name the
        // archive and not the source file.
        EXPECT_THAT(status.message(), HasSubstr("\"" + archivePath + "\""));
    }
    // A null path must come back as a failed status; there is no name to look for in its message.
    EXPECT_FALSE(WritePayloadArchive(nullptr, "1", {}).ok());
}

}  // namespace

}  // namespace zandrel
