#include <archive.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>

#include "base/byte_order.h"
#include "generate/generate_image.h"
#include "generate/image_output.h"
#include "image/crc32.h"
#include "image/image_writer.h"
#include "image/version_text.h"
#include "payload/source_walk.h"
#include "reader/image_bytes.h"
#include "reader/image_reader.h"
#include "support/archive_reader.h"
#include "support/system_reasons.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kTemporarySuffix[] = "tmp~";
std::uint32_t BigEndianAt(const std::string& bytes, std::size_t offset) {
    return LoadBigEndian32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset);
}

std::filesystem::path FsPath(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

// A second name for `existing`, as `cp -al` or `rsync --link-dest` make them.
void HardLink(const std::string& existing, const std::string& link) {
    std::filesystem::create_hard_link(FsPath(existing), FsPath(link));
}

class GenerateImageTest : public ::testing::Test {
protected:
    // The request the dialog would make from these source-list items.
    GenerateRequest Request(const std::string& imagePath, const std::string& versionText,
                            const std::vector<SourceItem>& items = {}) {
        GenerateRequest request;
        request.imagePath = imagePath;
        request.versionText = versionText;
        ParseVersionText(versionText, request.versionNumbers);
        const Status collected = AppendSourceEntries(items, request.entries);
        EXPECT_TRUE(collected.ok()) << collected.message();
        return request;
    }

    // Files with the corners that matter: empty, a multiple of the 8 KiB
    // read size, binary, a multi-byte name, a nested folder.
    std::vector<SourceItem> Tree() {
        folder_.WriteFile("src/readme.txt", "read me\n");
        folder_.WriteFile("src/pkg/app.cfg", "key=value\n");
        folder_.WriteFile("src/pkg/lib/core.dat", PatternBytes(20000));
        folder_.WriteFile("src/pkg/empty", "");
        folder_.WriteFile("src/pkg/exact", PatternBytes(16384, 7));
        folder_.WriteFile("src/pkg/数据.bin", PatternBytes(100, 3));
        return {{folder_.Path("src/readme.txt"), SourceKind::File}, {folder_.Path("src/pkg"), SourceKind::Directory}};
    }

    // The same request with the walk left to the run, as the dialog and the
    // command-line tool make it.
    GenerateRequest CollectingRequest(const std::string& imagePath, const std::string& versionText,
                                      const std::vector<SourceItem>& items) {
        GenerateRequest request;
        request.imagePath = imagePath;
        request.versionText = versionText;
        ParseVersionText(versionText, request.versionNumbers);
        request.collect = [items](std::vector<SourceEntry>& entries, const WalkOptions& options) {
            return AppendSourceEntries(items, entries, options);
        };
        return request;
    }

    std::string ImagePath() const { return folder_.Path("out/UserApp.bin"); }
    std::string TempPath() const { return ImagePath() + kTemporarySuffix; }

    void SetUp() override { folder_.MakeFolder("out"); }

    TempFolder folder_;
};

// Reads the image's payload back with libarchive's own reader.
ArchiveContents PayloadOf(const std::string& image, const TempFolder& folder) {
    const std::string path =
        folder.WriteFile("payload.tgz", image.substr(kImageHeaderSize, image.size() - kImageOverhead));
    ArchiveContents contents;
    EXPECT_TRUE(ReadArchive(path, contents));
    return contents;
}

TEST_F(GenerateImageTest, ImageOfARealTreeAgreesWithTheReaderAndLibarchive) {
    GenerateRequest request = Request(ImagePath(), "1.2.3.4", Tree());
    GenerateSummary summary;
    const Status status = GenerateImage(request, &summary);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_FALSE(PathExists(TempPath()));

    const std::string image = ReadBytes(ImagePath());
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(ImagePath(), report).ok());
    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));

    // Header fields: the summary, the reader and the bytes at their offsets agree.
    EXPECT_EQ(summary.imageLength, static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(summary.payloadLength, static_cast<std::int64_t>(image.size() - kImageOverhead));
    EXPECT_EQ(BigEndianAt(image, kPayloadLengthOffset), summary.payloadLength);
    EXPECT_EQ(report.payloadLength, summary.payloadLength);
    EXPECT_EQ(report.dataLength, summary.payloadLength + 4);
    EXPECT_EQ(report.headerCrc, summary.headerCrc);
    EXPECT_EQ(report.dataCrc, summary.dataCrc);
    EXPECT_EQ(BigEndianAt(image, kDataCrcOffset), summary.dataCrc);
    EXPECT_EQ(Crc32(image.data() + kImageHeaderSize, static_cast<std::uint32_t>(image.size() - kImageHeaderSize)),
              summary.dataCrc);
    EXPECT_THAT(summary.version, ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(report.version, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(summary.entryCount, request.entries.size());

    // Entries: libarchive's reader, our reader and the files on disk agree.
    const ArchiveContents contents = PayloadOf(image, folder_);
    EXPECT_EQ(contents.filter, ARCHIVE_FILTER_GZIP);
    EXPECT_EQ(contents.format, ARCHIVE_FORMAT_TAR_USTAR);
    ASSERT_EQ(contents.members.size(), request.entries.size() + 1);
    ASSERT_EQ(report.payload.entries.size(), contents.members.size());
    EXPECT_EQ(contents.members[0].name, "./user_ver");
    EXPECT_EQ(contents.members[0].bytes, "1.2.3.4");
    EXPECT_EQ(report.payload.versionText, "1.2.3.4");
    for (std::size_t i = 0; i < contents.members.size(); ++i) {
        const ArchiveMember& member = contents.members[i];
        const PayloadEntryInfo& listed = report.payload.entries[i];
        SCOPED_TRACE(member.name);
        EXPECT_EQ(listed.name, member.name);
        EXPECT_EQ(listed.size, member.size);
        EXPECT_EQ(listed.permissions, static_cast<std::uint32_t>(member.permissions));
        EXPECT_EQ(member.permissions, 0644);
        if (i > 0) {
            EXPECT_EQ(member.name, request.entries[i - 1].archiveName);
            EXPECT_EQ(member.bytes, ReadBytes(request.entries[i - 1].sourcePath));
        }
    }
}

// An image depends on the files alone: not on the hour, nor on the threads.
TEST_F(GenerateImageTest, SameTreeGivesTheSameImageBytes) {
    const std::vector<SourceItem> items = Tree();
    std::string first;
    for (const unsigned jobs : {1u, 0u, 3u}) {
        SCOPED_TRACE(jobs);
        GenerateRequest request = CollectingRequest(ImagePath(), "1.2.3.4", items);
        request.jobs = jobs;
        ASSERT_TRUE(GenerateImage(std::move(request)).ok());
        const std::string image = ReadBytes(ImagePath());
        // The gzip header's modification time.
        EXPECT_EQ(image.substr(kImageHeaderSize + 4, 4), std::string(4, '\0'));
        if (first.empty()) first = image;
        EXPECT_TRUE(image == first);
    }
}

// Written in one pass, the image is byte for byte the one built whole
// from its payload, for any number of threads.
TEST_F(GenerateImageTest, ImageEqualsTheOneBuiltFromItsPayload) {
    std::string text;
    while (text.size() < (3 << 20)) text += "line " + std::to_string(text.size() % 977) + " of the log\n";
    folder_.WriteFile("src/one", "x");
    folder_.WriteFile("src/text.log", text);                       // many 128 KiB blocks
    folder_.WriteFile("src/noise.bin", PatternBytes(1 << 20, 6));  // does not compress
    const struct {
        const char* name;
        std::vector<SourceItem> items;
    } cases[] = {
        {"no sources", {}},
        {"one byte", {{folder_.Path("src/one"), SourceKind::File}}},
        {"many blocks", {{folder_.Path("src/text.log"), SourceKind::File}}},
        {"incompressible", {{folder_.Path("src/noise.bin"), SourceKind::File}}},
    };
    for (const auto& c : cases) {
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
            GenerateRequest request = CollectingRequest(ImagePath(), "-1.2.3.2147483647", c.items);
            request.jobs = jobs;
            ASSERT_TRUE(GenerateImage(std::move(request)).ok());
            const std::string image = ReadBytes(ImagePath());
            ASSERT_GT(image.size(), kImageOverhead);

            ImageInfo info{};
            std::vector<std::int32_t> version;
            ASSERT_TRUE(ParseVersionText("-1.2.3.2147483647", version));
            std::copy(version.begin(), version.end(), info.version);
            const std::string payload =
                folder_.WriteFile("payload.tgz", image.substr(kImageHeaderSize, image.size() - kImageOverhead));
            ASSERT_LT(payload.size(), sizeof info.payloadPath);
            std::memcpy(info.payloadPath, payload.data(), payload.size());
            std::string built(image.size(), '\0');
            std::string error;
            ASSERT_EQ(BuildImage(info, reinterpret_cast<std::uint8_t*>(built.data()), built.size(), &error),
                      static_cast<std::int32_t>(image.size()))
                << error;
            EXPECT_TRUE(built == image);
        }
    }
}

TEST_F(GenerateImageTest, VersionTextGivesTheHeaderNumbersOrZeros) {
    struct Case {
        std::string text;
        std::int32_t version[kVersionCount];
    };
    const Case cases[] = {{"1.2.3.4", {1, 2, 3, 4}},
                          {"1.2.3", {0, 0, 0, 0}},
                          {"", {0, 0, 0, 0}},
                          {"-1.0.0.2147483648", {-1, 0, 0, 2147483647}}};
    for (const Case& test : cases) {
        SCOPED_TRACE("version text \"" + test.text + "\"");
        ASSERT_TRUE(GenerateImage(Request(ImagePath(), test.text)).ok());
        const std::string image = ReadBytes(ImagePath());
        for (int i = 0; i < kVersionCount; ++i) {
            EXPECT_EQ(static_cast<std::int32_t>(BigEndianAt(image, kVersionOffset + 4 * i)), test.version[i]);
        }
        const ImageReport report = InspectBytes(image);
        EXPECT_TRUE(report.sound());
        EXPECT_EQ(report.payload.versionText, test.text);
    }
}

TEST_F(GenerateImageTest, EmptySourceListGivesAnImageOfTheVersionEntryAlone) {
    GenerateSummary summary;
    ASSERT_TRUE(GenerateImage(Request(ImagePath(), "1.0.0.0"), &summary).ok());
    EXPECT_EQ(summary.entryCount, 0u);
    const ArchiveContents contents = PayloadOf(ReadBytes(ImagePath()), folder_);
    ASSERT_EQ(contents.members.size(), 1u);
    EXPECT_EQ(contents.members[0].name, "./user_ver");
}

TEST_F(GenerateImageTest, ReplacesAnExistingImageAndALeftoverTemporaryFile) {
    folder_.WriteFile("out/UserApp.bin", "an older image");
#ifndef _WIN32
    ASSERT_EQ(::chmod(ImagePath().c_str(), 0600), 0);
#endif
    folder_.WriteFile("out/UserApp.bintmp~", std::string(100000, 'L'));

    ASSERT_TRUE(GenerateImage(Request(ImagePath(), "2.0.0.0", Tree())).ok());
    EXPECT_TRUE(InspectBytes(ReadBytes(ImagePath())).sound());
    EXPECT_FALSE(PathExists(TempPath()));
#ifndef _WIN32  // POSIX permission bits; Windows has none to keep
    struct stat info;
    ASSERT_EQ(::stat(ImagePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the replaced image keeps its permissions";
#endif
}

TEST_F(GenerateImageTest, LeftoverTemporaryLinkIsNotWrittenThrough) {
    if (!SupportsPosixSpecialFiles()) GTEST_SKIP() << "needs symbolic links";
    const std::string victim = folder_.WriteFile("victim", "keep me");
    folder_.MakeSymlink("out/UserApp.bintmp~", victim);
    ASSERT_TRUE(GenerateImage(Request(ImagePath(), "1.2.3.4")).ok());
    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_FALSE(PathExists(TempPath()));
}

// What an earlier run left at the temporary path is removed, never written:
// a hard link there, to the image or to any other file, leaves that file's
// bytes as they were, whether the run then fails or succeeds.
TEST_F(GenerateImageTest, LeftoverHardLinkIsRemovedNeverWritten) {
    struct Case {
        const char* what;
        bool linkedToImage;
        bool runFails;
    };
    const Case cases[] = {{"linked to the image, failed run", true, true},
                          {"linked to the image, successful run", true, false},
                          {"linked to another file, failed run", false, true},
                          {"linked to another file, successful run", false, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const char* stale : {"out/UserApp.bin", "backup.bin", "other.txt"})
            std::remove(folder_.Path(stale).c_str());
        folder_.WriteFile("out/UserApp.bin", "the older image");
        const std::string linked = test.linkedToImage ? ImagePath() : folder_.WriteFile("other.txt", "another file");
        const std::string before = ReadBytes(linked);
        const std::string backup = folder_.Path("backup.bin");
        HardLink(linked, backup);
        HardLink(linked, TempPath());

        GenerateRequest request = Request(ImagePath(), "1.2.3.4", Tree());
        if (test.runFails) {
            ASSERT_EQ(std::remove(folder_.Path("src/pkg/exact").c_str()), 0);
        }
        const Status status = GenerateImage(request);
        EXPECT_EQ(status.ok(), !test.runFails) << status.message();

        EXPECT_EQ(ReadBytes(backup), before);
        EXPECT_EQ(ReadBytes(linked), test.linkedToImage && !test.runFails ? ReadBytes(ImagePath()) : before);
        if (test.runFails) {
            EXPECT_EQ(ReadBytes(ImagePath()), "the older image");
        } else {
            EXPECT_TRUE(InspectBytes(ReadBytes(ImagePath())).sound());
        }
        EXPECT_FALSE(PathExists(TempPath()));
    }
}

// The image is a file the run created itself: a leftover's permission bits
// and owner do not pass on to it, as a file another user planted there would.
TEST_F(GenerateImageTest, LeftoverPassesOnNeitherItsModeNorItsOwner) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and owners";
#else
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const mode_t fresh = 0666 & ~mask;
    struct Case {
        const char* what;
        bool imageExists;
        mode_t leftoverMode;
        mode_t imageMode;
    };
    const Case cases[] = {{"new image, open leftover", false, 0777, fresh},
                          {"new image, private leftover", false, 0600, fresh},
                          {"replaced image, open leftover", true, 0777, 0640},
                          {"replaced image, private leftover", true, 0600, 0640}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.leftoverMode == test.imageMode) continue;  // this umask shows nothing here
        std::remove(ImagePath().c_str());
        if (test.imageExists) {
            folder_.WriteFile("out/UserApp.bin", "the older image");
            ASSERT_EQ(::chmod(ImagePath().c_str(), 0640), 0);
        }
        folder_.WriteFile("out/UserApp.bintmp~", "planted");
        ASSERT_EQ(::chmod(TempPath().c_str(), test.leftoverMode), 0);
        // Only root can plant a file of another user's.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(TempPath().c_str(), 4321, 8765), 0);
        }

        const Status status = GenerateImage(Request(ImagePath(), "1.2.3.4", Tree()));
        ASSERT_TRUE(status.ok()) << status.message();
        struct stat info;
        ASSERT_EQ(::stat(ImagePath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, test.imageMode);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_gid, ::getegid());
        EXPECT_FALSE(PathExists(TempPath()));
    }
#endif
}

// However many runs start on one image path at once, exactly one holds it;
// every other one is told that a run is writing it. A leftover there, and
// each new file a run creates, may be seen by the others half-taken.
TEST_F(GenerateImageTest, RunsBeginningTogetherLeaveExactlyOneHolder) {
    constexpr int kRuns = 6;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2 == 0) folder_.WriteFile("out/UserApp.bintmp~", "left over");
        std::vector<std::unique_ptr<ImageOutput>> outputs;
        for (int i = 0; i < kRuns; ++i) outputs.push_back(std::make_unique<ImageOutput>());
        std::vector<Status> statuses(kRuns, Status::Ok());
        std::latch start(kRuns);
        std::vector<std::thread> runs;
        for (int i = 0; i < kRuns; ++i) {
            runs.emplace_back([&, i] {
                start.arrive_and_wait();
                statuses[i] = outputs[i]->Begin(ImagePath());
            });
        }
        for (std::thread& run : runs) run.join();

        int holders = 0;
        for (int i = 0; i < kRuns; ++i) {
            if (statuses[i].ok()) {
                ++holders;
                EXPECT_EQ(FileIdOfPath(TempPath()), outputs[i]->temporaryId()) << "the holder's file is the one named";
            } else {
                EXPECT_EQ(statuses[i].facts().kind, FailureKind::ImageBusy) << statuses[i].message();
            }
        }
        EXPECT_EQ(holders, 1);
        outputs.clear();
        EXPECT_FALSE(PathExists(TempPath()));
    }
}

TEST_F(GenerateImageTest, ImagePathOf251BytesIsTheLongestThatWorks) {
    const std::string stem = folder_.Path("out/");
    ASSERT_LT(stem.size(), 200u);
    const std::string longest = stem + std::string(251 - stem.size(), 'i');
    ASSERT_EQ(longest.size(), 251u);
    const Status status = GenerateImage(Request(longest, "1.2.3.4"));
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(InspectBytes(ReadBytes(longest)).sound());
    EXPECT_FALSE(PathExists(longest + kTemporarySuffix));
}

TEST_F(GenerateImageTest, RequestsRefusedBeforeAnythingIsWritten) {
    const std::string stem = folder_.Path("out/");
    struct Case {
        const char* what;
        GenerateRequest request;
        std::string reason;
    };
    GenerateRequest threeNumbers = Request(ImagePath(), "1.2.3.4");
    threeNumbers.versionNumbers.pop_back();
    const Case cases[] = {
        {"empty image path", Request("", "1.2.3.4"), "no image path"},
        {"image path of 252 bytes", Request(stem + std::string(252 - stem.size(), 'i'), "1.2.3.4", Tree()),
         "252 bytes long; at most 251"},
        {"three version numbers", threeNumbers, "got 3"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const Status status = GenerateImage(test.request);
        EXPECT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr(test.reason));
        EXPECT_TRUE(std::filesystem::is_empty(folder_.Path("out")));
    }
}

// After a failed run the image path is exactly as it was and no temporary file is left.
class FailedRunTest : public GenerateImageTest {
protected:
    void ExpectFailureLeavingNoTrace(const GenerateRequest& request, const std::string& reason) {
        const bool existed = PathExists(request.imagePath);
        const std::string before =
            existed && !std::filesystem::is_directory(request.imagePath) ? ReadBytes(request.imagePath) : std::string();
        const Status status = GenerateImage(request);
        EXPECT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr(reason));
        EXPECT_EQ(PathExists(request.imagePath), existed);
        if (existed && !std::filesystem::is_directory(request.imagePath)) {
            EXPECT_EQ(ReadBytes(request.imagePath), before);
        }
        EXPECT_FALSE(PathExists(request.imagePath + kTemporarySuffix));
    }
};

TEST_F(FailedRunTest, ImagePathNamingAFolder) {
    folder_.MakeFolder("out/UserApp.bin");
    ExpectFailureLeavingNoTrace(Request(ImagePath(), "1.2.3.4", Tree()), kFolderReason);
    EXPECT_TRUE(std::filesystem::is_directory(ImagePath()));
}

TEST_F(FailedRunTest, ImageFolderThatDoesNotExist) {
    const std::string imagePath = folder_.Path("missing/UserApp.bin");
    ExpectFailureLeavingNoTrace(Request(imagePath, "1.2.3.4", Tree()), kMissingFolderReason);
    EXPECT_FALSE(PathExists(folder_.Path("missing")));
}

#ifndef _WIN32
// Undoes a mount made by a test, also when the test stops early.
struct MountGuard {
    std::string path;
    ~MountGuard() {
        if (!path.empty()) {
            ::umount2(path.c_str(), MNT_DETACH);
        }
    }
};
#endif

TEST_F(FailedRunTest, ExistingImageThatCannotBeWrittenInAWritableFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "locks the image with POSIX permission bits or a read-only bind mount";
#else
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    MountGuard readOnly;
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(ImagePath().c_str(), 0444), 0);
    } else {
        // Root ignores permission bits; a read-only bind mount of the file stops it.
        if (::mount(ImagePath().c_str(), ImagePath().c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind-mount the image read-only here: " << std::strerror(errno);
        }
        readOnly.path = ImagePath();
        if (::mount(nullptr, ImagePath().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            GTEST_SKIP() << "cannot remount the image read-only here: " << std::strerror(errno);
        }
    }
    folder_.WriteFile("out/UserApp.bintmp~", "leftover");
    ExpectFailureLeavingNoTrace(Request(ImagePath(), "1.2.3.4", Tree()), "for writing");
#endif
}

TEST_F(FailedRunTest, SourceThatVanishes) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    const std::vector<SourceItem> items = Tree();
    GenerateRequest request = Request(ImagePath(), "1.2.3.4", items);
    ASSERT_EQ(std::remove(folder_.Path("src/pkg/exact").c_str()), 0);
    ExpectFailureLeavingNoTrace(request, folder_.Path("src/pkg/exact"));
}

// A tiny tmpfs that the test mounts itself, so the disk really runs full.
class FullDiskTest : public FailedRunTest {
protected:
    void SetUp() override {
        FailedRunTest::SetUp();
        disk_ = folder_.MakeFolder("disk");
#ifdef _WIN32
        GTEST_SKIP() << "mounts a small tmpfs to fill";
#else
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs to fill: " << std::strerror(errno);
        }
        mounted_.path = disk_;
#endif
    }

    std::string disk_;
#ifndef _WIN32
    MountGuard mounted_;
#endif
};

TEST_F(FullDiskTest, EveryRunEitherWritesASoundImageOrLeavesNoTrace) {
    // An older image takes part of the space. As the source grows in small
    // steps, the runs succeed first and then fail while the payload goes
    // out, the old image staying as it was.
    const std::string imagePath = disk_ + "/UserApp.bin";
    const std::string older = PatternBytes(20000, 9);
    folder_.WriteFile("disk/UserApp.bin", older);
    int successes = 0;
    int payloadFailures = 0;
    for (std::size_t size = 40000; size <= 48000; size += 50) {
        SCOPED_TRACE("source of " + std::to_string(size) + " bytes");
        // These bytes do not compress, so the payload is about as large as the source.
        folder_.WriteFile("src/noise", PatternBytes(size, static_cast<unsigned>(size)));
        const GenerateRequest request = Request(imagePath, "1.2.3.4", {{folder_.Path("src/noise"), SourceKind::File}});
        const Status status = GenerateImage(request);
        if (status.ok()) {
            ++successes;
            EXPECT_TRUE(InspectBytes(ReadBytes(imagePath)).sound());
            folder_.WriteFile("disk/UserApp.bin", older);
        } else if (status.message().find("payload archive") != std::string::npos) {
            ++payloadFailures;
            // The image's file ran full, not the source being packed.
            EXPECT_THAT(status.message(), HasSubstr("cannot write the payload archive \"" + imagePath +
                                                    kTemporarySuffix + "\": No space left on device"));
        } else {
            // The header's place, the trailer or the sync.
            EXPECT_THAT(status.message(), HasSubstr("No space left on device"));
        }
        if (!status.ok()) {
            EXPECT_EQ(ReadBytes(imagePath), older);
        }
        EXPECT_FALSE(PathExists(imagePath + kTemporarySuffix));
    }
    EXPECT_GT(successes, 0);
    EXPECT_GT(payloadFailures, 0);
}

}  // namespace

namespace {

std::vector<std::string> EntryNames(const ImageReport& report) {
    std::vector<std::string> names;
    for (const PayloadEntryInfo& entry : report.payload.entries) names.push_back(entry.name);
    return names;
}

TEST_F(GenerateImageTest, LeftoverTemporaryFileInsideAWalkedFolderIsNeitherPackedNorKept) {
    // The image goes into the folder being packed, beside what a crashed run left.
    folder_.WriteFile("src/a.txt", "alpha");
    folder_.WriteFile("src/UserApp.bintmp~", PatternBytes(5000));
    const std::string imagePath = folder_.Path("src/UserApp.bin");
    const Status status =
        GenerateImage(CollectingRequest(imagePath, "1.2.3.4", {{folder_.Path("src"), SourceKind::Directory}}));
    ASSERT_TRUE(status.ok()) << status.message();
    const ImageReport report = InspectBytes(ReadBytes(imagePath));
    EXPECT_TRUE(report.sound());
    EXPECT_THAT(EntryNames(report), ElementsAre("./user_ver", "src/a.txt"));
    EXPECT_FALSE(PathExists(imagePath + kTemporarySuffix));

    // Nor is the image it replaces, a file of the folder now, run after run;
    // a link to it is left out as well.
    if (SupportsPosixSpecialFiles()) folder_.MakeSymlink("src/image-link.bin", "UserApp.bin");
    for (const char* version : {"1.2.3.5", "1.2.3.6"}) {
        SCOPED_TRACE(version);
        const Status next =
            GenerateImage(CollectingRequest(imagePath, version, {{folder_.Path("src"), SourceKind::Directory}}));
        ASSERT_TRUE(next.ok()) << next.message();
        EXPECT_THAT(EntryNames(InspectBytes(ReadBytes(imagePath))), ElementsAre("./user_ver", "src/a.txt"));
    }
}

// The image replaces the file at the image path. When that file is one of
// the listed source files, however it is named, nothing is written and both
// are named.
TEST_F(FailedRunTest, SourceFileThatIsTheImageIsRefused) {
    const std::string source = folder_.WriteFile("src/app.bin", "the source and the image");
    struct Case {
        const char* what;
        std::string imagePath;
        std::string sourcePath;
        bool collected;  // walked by the run, as the dialog and the tool do
    };
    std::vector<Case> cases = {
        {"the same path", source, source, true},
        {"the same path, listed up front", source, source, false},
        {"another name of the same file", folder_.Path("src/backup.bin"), source, true},
    };
    HardLink(source, folder_.Path("src/backup.bin"));
    if (SupportsPosixSpecialFiles()) {
        cases.push_back({"a link as the source", source, folder_.MakeSymlink("src/link.bin", "app.bin"), true});
        cases.push_back({"a link as the image path", folder_.MakeSymlink("out/Image.bin", source), source, true});
    }
#ifdef _WIN32
    // The system's names are case-insensitive.
    std::string upper = source;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cases.push_back({"the same name in capitals", upper, source, true});
#endif
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::vector<SourceItem> items = {{folder_.Path("src"), SourceKind::Directory},
                                               {test.sourcePath, SourceKind::File}};
        const GenerateRequest request = test.collected ? CollectingRequest(test.imagePath, "1.2.3.4", items)
                                                       : Request(test.imagePath, "1.2.3.4", {items[1]});
        const Status status = GenerateImage(request);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.facts().kind, FailureKind::ImageIsSource);
        EXPECT_EQ(status.facts().subject, test.sourcePath);
        EXPECT_THAT(status.message(), HasSubstr("the image path \"" + test.imagePath + "\" names the source file \"" +
                                                test.sourcePath + "\""));
        EXPECT_EQ(ReadBytes(source), "the source and the image");
        EXPECT_FALSE(PathExists(test.imagePath + kTemporarySuffix));
        EXPECT_FALSE(PathExists(source + kTemporarySuffix));
    }
}

TEST_F(FailedRunTest, SourceItemNamingTheTemporaryFileIsRefused) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    for (bool leftover : {false, true}) {
        SCOPED_TRACE(leftover ? "a leftover stands there" : "nothing stands there");
        if (leftover) folder_.WriteFile("out/UserApp.bintmp~", "left over");
        // By the time the payload is written, the run's own file stands at that path.
        ExpectFailureLeavingNoTrace(CollectingRequest(ImagePath(), "1.2.3.4", {{TempPath(), SourceKind::File}}),
                                    "is the payload archive being written");
    }
}

// A leftover the run cannot remove (another user's, in a sticky folder)
// fails the run, naming it; neither it nor the image is touched.
TEST_F(FailedRunTest, LeftoverThatCannotBeRemovedFailsTheRunNamingIt) {
#ifdef _WIN32
    GTEST_SKIP() << "holds the leftover with POSIX permission bits or a bind mount";
#else
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    const std::string leftover = folder_.WriteFile("out/UserApp.bintmp~", "someone else's");
    MountGuard mounted;
    std::string reason;
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(leftover.c_str(), 0), 0);
        reason = "cannot open the leftover temporary file \"" + TempPath() + "\": Permission denied";
    } else {
        // Root opens and removes anything; a mount point cannot be removed.
        const std::string held = folder_.WriteFile("held", "someone else's");
        if (::mount(held.c_str(), leftover.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind-mount over the leftover here: " << std::strerror(errno);
        }
        mounted.path = leftover;
        reason = "cannot remove the leftover temporary file \"" + TempPath() + "\": " + std::strerror(EBUSY);
    }
    const Status status = GenerateImage(Request(ImagePath(), "1.2.3.4", Tree()));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.facts().kind, FailureKind::LeftoverTemporary);
    EXPECT_THAT(status.message(), HasSubstr(reason));
    EXPECT_EQ(ReadBytes(ImagePath()), "the image that stands");
    ::chmod(leftover.c_str(), 0644);
    EXPECT_EQ(ReadBytes(leftover), "someone else's");
#endif
}

TEST_F(FailedRunTest, ExistingImageInAFolderWithoutWriteAccessSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "locks the folder with POSIX permission bits or a read-only bind mount";
#else
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    MountGuard readOnly;
    std::string reason = "Permission denied";
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder_.Path("out").c_str(), 0555), 0);
    } else {
        const std::string out = folder_.Path("out");
        if (::mount(out.c_str(), out.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind-mount the folder here: " << std::strerror(errno);
        }
        readOnly.path = out;
        if (::mount(nullptr, out.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            GTEST_SKIP() << "cannot remount the folder read-only here: " << std::strerror(errno);
        }
        reason = "Read-only file system";
    }
    ExpectFailureLeavingNoTrace(Request(ImagePath(), "1.2.3.4", Tree()),
                                "cannot create the temporary file \"" + TempPath() + "\": " + reason);
    ::chmod(folder_.Path("out").c_str(), 0755);
#endif
}

// Limits the reader of the image holds to: what it would not read back is refused before any work.
TEST_F(FailedRunTest, WhatTheReaderWouldRejectIsRefusedUpFront) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    const std::string longest(kPayloadLimits.maxVersionTextLength, '7');
    std::string fourParts(128 * 1024, '1');
    fourParts[10] = fourParts[20] = fourParts[30] = '.';
    for (const std::string& text : {longest + "7", fourParts}) {
        SCOPED_TRACE(std::to_string(text.size()) + "-byte version text");
        ExpectFailureLeavingNoTrace(Request(ImagePath(), text, Tree()), "bytes are possible");
    }

    // The longest admitted text makes an image its reader calls sound.
    folder_.WriteFile("out/UserApp.bin", "");
    ASSERT_TRUE(GenerateImage(Request(ImagePath(), longest)).ok());
    const ImageReport report = InspectBytes(ReadBytes(ImagePath()));
    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));
}

TEST_F(FailedRunTest, TreeOfMoreFilesThanAnImageHoldsIsRefused) {
    if (!SupportsPosixSpecialFiles()) GTEST_SKIP() << "needs symbolic links";
    // 1000 files reached through 2^10 paths: 1,024,000 records, more than the reader takes.
    std::string below = folder_.MakeFolder("tree/bottom");
    for (int i = 0; i < 1000; ++i) folder_.WriteFile("tree/bottom/f" + std::to_string(i), "");
    for (int level = 0; level < 10; ++level) {
        const std::string folder = "tree/l" + std::to_string(level);
        folder_.MakeSymlink(folder + "/a", below);
        folder_.MakeSymlink(folder + "/b", below);
        below = folder_.Path(folder);
    }
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    ExpectFailureLeavingNoTrace(CollectingRequest(ImagePath(), "1.2.3.4", {{below, SourceKind::Directory}}),
                                "more than " + std::to_string(kPayloadLimits.maxEntries - 1) + " files");
}

// The image path as a link: the file it names is replaced, the link stays.
TEST_F(GenerateImageTest, LinkAtTheImagePathUpdatesItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "needs symbolic links and POSIX permission bits";
#else
    struct Case {
        const char* what;
        std::string link;        // relative to the test folder
        std::string linkTarget;  // as stored in the link
        std::string finalPath;   // relative to the test folder
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link", "out/UserApp.bin", "../shared/Image.bin", "shared/Image.bin", true},
        {"absolute link", "out/Abs.bin", folder_.Path("shared/Abs.bin"), "shared/Abs.bin", true},
        {"chain of links", "out/Chain.bin", "Abs2.bin", "shared/Chained.bin", true},
        {"dangling link", "out/New.bin", "../shared/New.bin", "shared/New.bin", false},
    };
    folder_.MakeFolder("shared");
    folder_.MakeSymlink("out/Abs2.bin", "../shared/Chained.bin");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string target = folder_.Path(test.finalPath);
        if (test.targetExists) {
            folder_.WriteFile(test.finalPath, "the older image");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        const std::string link = folder_.MakeSymlink(test.link, test.linkTarget);
        const Status status = GenerateImage(Request(link, "1.2.3.4", Tree()));
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(InspectBytes(ReadBytes(target)).sound());
        EXPECT_FALSE(PathExists(target + kTemporarySuffix));
        EXPECT_FALSE(PathExists(link + kTemporarySuffix));
        struct stat info;
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        if (test.targetExists) {
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
    }
#endif
}

TEST_F(GenerateImageTest, ReplacedImageKeepsItsOwnerAndGroup) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX owner and group";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    folder_.WriteFile("out/UserApp.bin", "the older image");
    ASSERT_EQ(::chown(ImagePath().c_str(), 4321, 8765), 0);
    ASSERT_TRUE(GenerateImage(Request(ImagePath(), "1.2.3.4", Tree())).ok());
    struct stat info;
    ASSERT_EQ(::stat(ImagePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
#endif
}

TEST_F(GenerateImageTest, RunOnAnImagePathAnotherRunHoldsFailsAtOnce) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    ImageOutput holder;
    ASSERT_TRUE(holder.Begin(ImagePath()).ok());
    const std::string held = ReadBytes(TempPath());

    const Status status = GenerateImage(Request(ImagePath(), "1.2.3.4", Tree()));
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("another run is writing the image \"" + ImagePath() + "\""));
    EXPECT_TRUE(PathExists(TempPath())) << "the other run's file must stay";
    EXPECT_EQ(ReadBytes(ImagePath()), "the image that stands");

    // Once the holder lets go, the next run proceeds and nothing is left.
    ASSERT_TRUE(holder.Abandon().ok());
    ASSERT_TRUE(GenerateImage(Request(ImagePath(), "1.2.3.4", Tree())).ok());
    EXPECT_FALSE(PathExists(TempPath()));
}

// What a run told its progress; stops it once `stopAfter` bytes are packed.
class RecordingProgress : public PackProgress {
public:
    explicit RecordingProgress(std::uint64_t stopAfter = UINT64_MAX) : stopAfter_(stopAfter) {}

    void Started(std::uint64_t totalBytes) override { totals.push_back(totalBytes); }
    void Packing(const std::string& sourcePath) override { files.push_back(sourcePath); }
    void Packed(std::uint64_t packedBytes) override {
        EXPECT_EQ(totals.size(), std::size_t{1}) << "bytes packed before the total was told";
        packed.push_back(packedBytes);
    }
    bool StopRequested() override { return !packed.empty() && packed.back() >= stopAfter_; }

    std::vector<std::uint64_t> totals;
    std::vector<std::string> files;
    std::vector<std::uint64_t> packed;

private:
    std::uint64_t stopAfter_;
};

#ifdef __linux__
std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The thread count once every thread that has been joined is gone from
// /proc: the kernel lists a joined thread until it has reaped it, which a
// join does not wait for. Looks until the count falls to `expected`, or for
// a generous while, then gives the count it last saw.
std::size_t ThreadCountSettledAt(std::size_t expected) {
    std::size_t count = ThreadCount();
    for (int look = 0; count > expected && look < 100000; ++look) {
        std::this_thread::yield();
        count = ThreadCount();
    }
    return count;
}
#endif

// Compressed on the calling thread alone, and on several.
class ProgressTest : public GenerateImageTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ProgressTest, PackedBytesRiseToTheTotalOfTheWalkedFiles) {
    std::vector<SourceItem> items = Tree();
    folder_.WriteFile("src/pkg/big.bin", PatternBytes(300000, 5));
    // 20000 + 16384 + 100 + 300000 in the folder, 8 before it.
    const std::uint64_t total = 8 + 10 + 20000 + 0 + 16384 + 100 + 300000;
    GenerateRequest request = CollectingRequest(ImagePath(), "1.2.3.4", items);
    request.jobs = GetParam();
    RecordingProgress progress;
    request.progress = &progress;
    const Status status = GenerateImage(std::move(request));
    ASSERT_TRUE(status.ok()) << status.message();

    EXPECT_THAT(progress.totals, ElementsAre(total));
    ASSERT_FALSE(progress.packed.empty());
    EXPECT_TRUE(std::is_sorted(progress.packed.begin(), progress.packed.end()));
    EXPECT_EQ(std::adjacent_find(progress.packed.begin(), progress.packed.end()), progress.packed.end());
    EXPECT_EQ(progress.packed.back(), total);
    // Reported per chunk read: the big file alone takes many.
    EXPECT_GT(progress.packed.size(), std::size_t{300000 / 8192});
    ASSERT_EQ(progress.files.size(), std::size_t{7});
    EXPECT_EQ(progress.files.front(), folder_.Path("src/readme.txt"));
    EXPECT_NE(std::find(progress.files.begin(), progress.files.end(), folder_.Path("src/pkg/big.bin")),
              progress.files.end());
}

TEST_P(ProgressTest, StopHalfWayLeavesTheOldImageAndNoTemporaryFile) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    folder_.WriteFile("src/a.bin", PatternBytes(2 << 20, 1));
    folder_.WriteFile("src/b.bin", PatternBytes(2 << 20, 2));
    const std::uint64_t total = 4 << 20;
#ifdef __linux__
    const std::size_t threadsBefore = ThreadCount();
#endif
    // Half-way through the first file, at the start of the second, and once
    // everything is packed: each ends the same way.
    for (const std::uint64_t stopAfter : {std::uint64_t{1} << 20, std::uint64_t{2} << 20, total}) {
        SCOPED_TRACE(stopAfter);
        GenerateRequest request =
            CollectingRequest(ImagePath(), "1.2.3.4", {{folder_.Path("src"), SourceKind::Directory}});
        request.jobs = GetParam();
        RecordingProgress progress(stopAfter);
        request.progress = &progress;
        const Status status = GenerateImage(std::move(request));
        EXPECT_FALSE(status.ok());
        EXPECT_TRUE(status.cancelled()) << status.message();
        ASSERT_FALSE(progress.packed.empty());
        EXPECT_EQ(progress.packed.back(), stopAfter);  // stopped within one chunk
        EXPECT_EQ(ReadBytes(ImagePath()), "the image that stands");
        EXPECT_FALSE(PathExists(TempPath()));
#ifdef __linux__
        EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);  // every compressing thread joined
#endif
    }
}

// A payload that passes the image's bound ends the run as it passes it,
// long before the sources are read through, and touches nothing.
TEST_P(ProgressTest, PayloadPastTheImageBoundEndsTheRunEarly) {
    folder_.WriteFile("out/UserApp.bin", "the image that stands");
    folder_.WriteFile("src/noise.bin", PatternBytes(16 << 20, 4));
    const std::int64_t bound = 256 << 10;
    GenerateRequest request = CollectingRequest(ImagePath(), "1.2.3.4", {{folder_.Path("src"), SourceKind::Directory}});
    request.jobs = GetParam();
    request.maxImageLength = bound;
    RecordingProgress progress;
    request.progress = &progress;
    const Status status = GenerateImage(std::move(request));
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.cancelled());
    EXPECT_EQ(status.facts().kind, FailureKind::ImageTooLarge);
    EXPECT_EQ(status.facts().limit, bound);
    // The payload bytes it reached: past the room the bound leaves, by at most a few blocks.
    EXPECT_GT(status.facts().length, bound - 192);
    EXPECT_LT(status.facts().length, bound + (1 << 20));
    EXPECT_THAT(status.message(),
                HasSubstr("cannot write the image \"" + ImagePath() + "\": the compressed payload reached " +
                          std::to_string(status.facts().length) +
                          " bytes, and an image holds at most 262144 bytes, header and trailer included"));
    ASSERT_FALSE(progress.packed.empty());
    EXPECT_LT(progress.packed.back(), std::uint64_t{4} << 20);
    EXPECT_EQ(ReadBytes(ImagePath()), "the image that stands");
    EXPECT_FALSE(PathExists(TempPath()));
}

// An image exactly as long as the bound is written; one byte less refuses it.
TEST_P(ProgressTest, ImageOfExactlyTheBoundIsWritten) {
    folder_.WriteFile("src/noise.bin", PatternBytes(100000, 8));
    const std::vector<SourceItem> items{{folder_.Path("src"), SourceKind::Directory}};
    GenerateSummary unbounded;
    ASSERT_TRUE(GenerateImage(CollectingRequest(ImagePath(), "1.2.3.4", items), &unbounded).ok());
    const std::string image = ReadBytes(ImagePath());

    GenerateRequest exact = CollectingRequest(ImagePath(), "1.2.3.4", items);
    exact.jobs = GetParam();
    exact.maxImageLength = unbounded.imageLength;
    const Status written = GenerateImage(std::move(exact));
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(ReadBytes(ImagePath()) == image);

    GenerateRequest shorter = CollectingRequest(ImagePath(), "1.2.3.4", items);
    shorter.jobs = GetParam();
    shorter.maxImageLength = unbounded.imageLength - 1;
    const Status refused = GenerateImage(std::move(shorter));
    EXPECT_EQ(refused.facts().kind, FailureKind::ImageTooLarge) << refused.message();
    EXPECT_TRUE(ReadBytes(ImagePath()) == image);
    EXPECT_FALSE(PathExists(TempPath()));
}

INSTANTIATE_TEST_SUITE_P(Jobs, ProgressTest, ::testing::Values(1u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "jobs_" + std::to_string(info.param);
                         });

// Puts a folder with a file in it where the temporary file was, as the run
// lets go of it, so that removing the temporary file fails.
class TemporaryFileMadeUnremovable : public TemporaryFileObserver {
public:
    void Owned(const std::string& temporaryPath) override { path_ = temporaryPath; }
    void Released() override {
        ASSERT_EQ(std::rename(path_.c_str(), (path_ + ".moved").c_str()), 0);
        std::filesystem::create_directory(path_);
        std::FILE* file = std::fopen((path_ + "/keep").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

private:
    std::string path_;
};

// A temporary file that stays behind is reported beside the failure that
// caused the cleanup, and turns a stop into a failure of its own.
TEST_F(GenerateImageTest, TemporaryFileThatCannotBeRemovedIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "renames the temporary file while the run holds it open";
#else
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped run" : "failed run");
        std::filesystem::remove_all(TempPath());
        std::filesystem::remove(TempPath() + ".moved");
        const std::string a = folder_.WriteFile("src/a.bin", PatternBytes(1 << 20, 1));
        const std::string b = folder_.WriteFile("src/b.bin", "b");
        GenerateRequest request = Request(ImagePath(), "1.2.3.4", {{a, SourceKind::File}, {b, SourceKind::File}});
        if (!stop) {
            ASSERT_EQ(std::remove(b.c_str()), 0);
        }
        RecordingProgress progress(stop ? 8192 : UINT64_MAX);
        request.progress = &progress;
        TemporaryFileMadeUnremovable observer;
        request.observer = &observer;
        const Status status = GenerateImage(std::move(request));
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.cancelled());
        EXPECT_THAT(status.message(), HasSubstr(TempPath()));
        if (stop) {
            EXPECT_EQ(status.facts().kind, FailureKind::RemoveTemporary);
        } else {
            EXPECT_THAT(status.message(), HasSubstr(b));
            ASSERT_TRUE(status.followingFacts().has_value());
            EXPECT_EQ(status.followingFacts()->kind, FailureKind::RemoveTemporary);
            EXPECT_EQ(status.followingFacts()->subject, TempPath());
        }
        EXPECT_FALSE(PathExists(ImagePath()));
    }
#endif
}

}  // namespace

}  // namespace zandrel
