/*
 * Checks how a list of file and folder items becomes flat records of source path and archive name,
 * run against real trees built under a temporary folder. Most tests lay out files, links or
 * special files first, then call AppendSourceEntries, directly or through Collect, and compare the
 * outcome through Records or ArchiveNames. ExpandDirectory is called directly where a test
 * supplies the folder's path and prefix itself. Failures are judged by the message, the structured
 * facts and the records already in the list. Listing order belongs to the file system, so
 * expectations are unordered, sorted by name, limited to one file per folder, or built from
 * ListingOrder.
 */
#include "payload/source_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/path_separator.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

using Record = std::pair<std::string, std::string>;  // sourcePath, archiveName

// Reduces entries to comparable pairs and checks the kind on the way. Even an item given with an
// odd kind must come out as SourceKind::File, since the walk puts files and not folders in the
// list.
std::vector<Record> Records(const std::vector<SourceEntry>& entries) {
    std::vector<Record> records;
    for (const SourceEntry& entry : entries) {
        EXPECT_EQ(entry.kind, SourceKind::File) << entry.sourcePath;
        records.emplace_back(entry.sourcePath, entry.archiveName);
    }
    return records;
}

// `path` with its "/" as the system's separator, as the walk joins paths.
std::string Native(std::string path) {
    for (char& c : path) {
        // Where the system's separator is already "/", this changes nothing, so expectations
        // written with "/" serve every platform.
        if (c == '/') c = kPathSeparator;
    }
    return path;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test body would run on.
#define SKIP_WITHOUT_POSIX_SPECIAL_FILES() \
    if (!SupportsPosixSpecialFiles()) GTEST_SKIP() << "needs symbolic links, FIFOs or sockets"

std::vector<std::string> ArchiveNames(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> names;
    for (const SourceEntry& entry : entries) names.push_back(entry.archiveName);
    return names;
}

// The names of a folder in the file system's own order, which the walk must keep.
std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    // The char8_t string makes the path constructor read the bytes as UTF-8; a plain std::string
    // would be read in the system's narrow encoding, which on Windows need not be UTF-8.
    for (const auto& child : std::filesystem::directory_iterator(std::u8string(folder.begin(), folder.end()))) {
        names.push_back(child.path().filename().string());
    }
    return names;
}

// Walks with the default options into an empty list. A failure is recorded without ending the
// test, so the caller still compares whatever records were gathered before it.
std::vector<SourceEntry> Collect(const std::vector<SourceItem>& items) {
    std::vector<SourceEntry> entries;
    const Status status = AppendSourceEntries(items, entries);
    EXPECT_TRUE(status.ok()) << status.message();
    return entries;
}

TEST(BaseNameTest, TakesThePartAfterTheLastSeparator) {
    // The part after the last separator is taken literally: "a//b" gives "b", while "/work/pkg/"
    // has nothing after its last separator and gives an empty name. Folder items take their
    // archive prefix from this rule, see TrailingSeparatorGivesAnEmptyPrefix.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/work/readme.txt", "readme.txt"},
        {"/work/pkg", "pkg"},
        {"a//b", "b"},
        {"/work/pkg/", ""},  // a trailing separator: empty, not "pkg"
        {"/", ""},
        {"readme.txt", ""},  // no separator: empty, not the whole path
        {"", ""},
        {"/work/.config", ".config"},
        {"/work/固件.bin", "固件.bin"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(BaseName(Native(path)), expected);
    }
#ifdef _WIN32
    // Windows's own paths may mix both separators.
    EXPECT_EQ(BaseName("C:/work/pkg"), "pkg");
    EXPECT_EQ(BaseName("C:\\work/pkg\\固件.bin"), "固件.bin");
    EXPECT_EQ(BaseName("C:\\work\\pkg/"), "");
#endif
}

// GoogleTest builds a new fixture object for each test, so every test works in its own TempFolder
// object.
class SourceWalkTest : public ::testing::Test {
protected:
    TempFolder temp_;
};

TEST_F(SourceWalkTest, FileItemsThenFoldersDepthFirstInListingOrder) {
    const std::string readme = temp_.WriteFile("work/readme.txt", "readme");
    temp_.WriteFile("work/pkg/app.cfg", "cfg");
    temp_.WriteFile("work/pkg/lib/core.dat", "core");
    temp_.WriteFile("work/pkg/main.dat", "main");
    const std::string pkg = temp_.Path("work/pkg");

    // The subfolder's files stand where the subfolder was listed among its siblings.
    std::vector<Record> expected = {{readme, "readme.txt"}};
    // The folder is listed only after all its files are written, and nothing changes it before the
    // walk. Both listings can therefore be expected to agree, which a fixed order in the test
    // could not promise.
    for (const std::string& name : ListingOrder(pkg)) {
        if (name == "lib") {
            // "lib" holds a single file, so one record takes its place. The source path uses the
            // system's separator, the archive name always "/".
            expected.emplace_back(pkg + Native("/lib/core.dat"), "pkg/lib/core.dat");
        } else {
            expected.emplace_back(pkg + kPathSeparator + name, "pkg/" + name);
        }
    }

    const auto entries = Collect({{readme, SourceKind::File}, {pkg, SourceKind::Directory}});
    EXPECT_THAT(Records(entries), ElementsAreArray(expected));
}

// Byte order of the UTF-8 names, not the order of creation, nor the one a
// case-blind file system lists ("a.txt" before "B.txt"), nor that of UTF-16
// (U+FF61 after U+1F600's surrogates); each folder sorted, the walk still
// depth-first, the items in the order given.
TEST_F(SourceWalkTest, SortByNameTakesEachFolderInByteOrderOfItsNames) {
    // Created out of order on purpose, so that a walk that merely kept the order of creation would
    // not pass.
    const std::vector<std::string> created = {"pkg/é.txt",   "pkg/sub/z.bin", "pkg/a.txt",     "pkg/B.txt",
                                              "pkg/｡.bin",   "pkg/😀.bin",     "pkg/sub/A.bin", "pkg/a",
                                              "pkg/sub.txt", "pkg/a.b",       "first/x"};
    for (const std::string& name : created) temp_.WriteFile(name, name);

    std::vector<SourceEntry> entries;
    WalkOptions options;
    options.order = EntryOrder::Name;
    const Status status = AppendSourceEntries(
        {{temp_.Path("pkg"), SourceKind::Directory}, {temp_.Path("first"), SourceKind::Directory}}, entries, options);
    ASSERT_TRUE(status.ok()) << status.message();
    // Names are compared within one folder, not as whole paths. "sub" sorts before "sub.txt" as
    // its prefix, so the files in "pkg/sub" come first; comparing full archive names would reverse
    // that, as "." (0x2E) is below "/" (0x2F). "B" (0x42) precedes "a" (0x61), and the last three
    // names begin with the bytes 0xC3, 0xEF and 0xF0. "first/x" stays last because its item was
    // given last.
    EXPECT_THAT(ArchiveNames(entries),
                ElementsAre("pkg/B.txt", "pkg/a", "pkg/a.b", "pkg/a.txt", "pkg/sub/A.bin", "pkg/sub/z.bin",
                            "pkg/sub.txt", "pkg/é.txt", "pkg/｡.bin", "pkg/😀.bin", "first/x"));
    for (const SourceEntry& entry : entries) {
        // Both items lie directly under the temporary folder, so an archive name is also the
        // file's path relative to it. This proves that sorting kept each name with its own source.
        EXPECT_EQ(entry.sourcePath, temp_.Path(entry.archiveName));
    }
}

TEST_F(SourceWalkTest, AppendsBehindWhatTheListAlreadyHolds) {
    const std::string file = temp_.WriteFile("a.bin", "a");
    // The earlier record names a path this test does not create: what is already in the list is
    // left alone and not looked up again.
    std::vector<SourceEntry> entries = {{"/earlier", "earlier", SourceKind::File}};
    ASSERT_TRUE(AppendSourceEntries({{file, SourceKind::File}}, entries).ok());
    EXPECT_THAT(ArchiveNames(entries), ElementsAre("earlier", "a.bin"));
}

TEST_F(SourceWalkTest, ListsWithoutFilesGiveNoRecords) {
    temp_.MakeFolder("empty");
    temp_.MakeFolder("nested/one/two");
    temp_.MakeFolder("nested/three");
    std::vector<std::string> folders = {"empty", "nested"};
    // "special" holds entries, but none that leads to a regular file: a FIFO, a socket, a link to
    // a device and a link to the FIFO. Links are thus judged by what they point to.
    if (SupportsPosixSpecialFiles()) {
        temp_.MakeFifo("special/pipe");
        temp_.MakeSocket("special/sock");
        temp_.MakeSymlink("special/null", "/dev/null");
        temp_.MakeSymlink("special/to-pipe", "pipe");
        folders.push_back("special");
    }

    // An empty list of items is a success too, not an error.
    EXPECT_THAT(Collect({}), IsEmpty());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_THAT(Collect({{temp_.Path(folder), SourceKind::Directory}}), IsEmpty());
    }
}

TEST_F(SourceWalkTest, DotNamesAreOrdinaryEntries) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows drops a name's trailing dots and Wine marks dot names hidden, which the walk leaves out";
#endif
    temp_.WriteFile("pkg/.profile", "p");
    temp_.WriteFile("pkg/.git/config", "c");
    // Only "." and ".." have a special meaning in a folder; a name of three dots is an ordinary
    // file, and a filter on leading dots would lose it.
    temp_.WriteFile("pkg/...", "d");
    const auto entries = Collect({{temp_.Path("pkg"), SourceKind::Directory}});
    EXPECT_THAT(ArchiveNames(entries), UnorderedElementsAre("pkg/.profile", "pkg/.git/config", "pkg/..."));
}

TEST_F(SourceWalkTest, SpecialFilesInsideFoldersAreSkipped) {
    SKIP_WITHOUT_POSIX_SPECIAL_FILES();
    temp_.WriteFile("pkg/data.bin", "d");
    temp_.MakeFifo("pkg/pipe");
    temp_.MakeSocket("pkg/sock");
    // The link resolves to a character device, so it is left out like the FIFO and the socket.
    // Reading such files as data could block or have no end.
    temp_.MakeSymlink("pkg/null", "/dev/null");
    const auto entries = Collect({{temp_.Path("pkg"), SourceKind::Directory}});
    EXPECT_THAT(ArchiveNames(entries), ElementsAre("pkg/data.bin"));
}

TEST_F(SourceWalkTest, LinksAreFollowedAndLoopsEndedOnce) {
    SKIP_WITHOUT_POSIX_SPECIAL_FILES();
    temp_.WriteFile("pkg/sub/data.bin", "d");
    temp_.WriteFile("other/extra.bin", "e");
    temp_.MakeSymlink("pkg/sub/up", "..");   // back to the walked folder
    temp_.MakeSymlink("pkg/sub/self", ".");  // back to itself
    temp_.MakeSymlink("pkg/sub/root", temp_.Path("pkg"));
    temp_.MakeSymlink("pkg/other", "../other");  // elsewhere: walked under the link's name
    temp_.MakeSymlink("pkg/alias.bin", "sub/data.bin");
    temp_.MakeSymlink("pkg/dangling", "missing.bin");  // kept, so writing it fails loudly

    const auto entries = Collect({{temp_.Path("pkg"), SourceKind::Directory}});
    // Records keep the path through the link, not the resolved target: "pkg/alias.bin" and
    // "pkg/sub/data.bin" are two records for one file. The links "up", "self" and "root" lead to
    // folders still being walked, so they add nothing and data.bin appears just once below
    // "pkg/sub".
    EXPECT_THAT(Records(entries), UnorderedElementsAre(Record{temp_.Path("pkg/sub/data.bin"), "pkg/sub/data.bin"},
                                                       Record{temp_.Path("pkg/other/extra.bin"), "pkg/other/extra.bin"},
                                                       Record{temp_.Path("pkg/alias.bin"), "pkg/alias.bin"},
                                                       Record{temp_.Path("pkg/dangling"), "pkg/dangling"}));
}

TEST_F(SourceWalkTest, RepeatedItemsAndNamesAreKept) {
    const std::string file = temp_.WriteFile("x/pkg/data.bin", "1");
    const std::string twin = temp_.WriteFile("y/pkg/data.bin", "2");
    const auto entries = Collect({{file, SourceKind::File},
                                  {file, SourceKind::File},
                                  {twin, SourceKind::File},
                                  {temp_.Path("x/pkg"), SourceKind::Directory},
                                  {temp_.Path("y/pkg"), SourceKind::Directory}});
    // Nothing is merged, neither equal source paths nor equal archive names: "data.bin" stands
    // three times and "pkg/data.bin" twice. Each folder holds one file, so the order is fixed by
    // the items alone.
    EXPECT_THAT(Records(entries),
                ElementsAre(Record{file, "data.bin"}, Record{file, "data.bin"}, Record{twin, "data.bin"},
                            Record{file, "pkg/data.bin"}, Record{twin, "pkg/data.bin"}));
}

TEST_F(SourceWalkTest, ItemsAreTakenAsGivenWithoutTesting) {
    // Items are never tested here: a missing file or a FIFO becomes a record,
    // and the archive writer reports it.
    const std::string missing = temp_.Path("missing.bin");
    const auto odd = static_cast<SourceKind>(7);  // anything but Directory counts as a file
    std::vector<SourceItem> items = {{missing, odd}};
    std::vector<Record> expected = {{missing, "missing.bin"}};
    if (SupportsPosixSpecialFiles()) {
        const std::string fifo = temp_.MakeFifo("pipe");
        // Both lists get the FIFO at the front, which keeps items and expected records in step for
        // the ordered comparison.
        items.insert(items.begin(), {fifo, SourceKind::File});
        expected.insert(expected.begin(), {fifo, "pipe"});
    }
    EXPECT_THAT(Records(Collect(items)), ElementsAreArray(expected));
}

TEST_F(SourceWalkTest, TrailingSeparatorGivesAnEmptyPrefix) {
    temp_.WriteFile("pkg/data.bin", "d");
    const std::string folder = temp_.Path("pkg/");
    const auto entries = Collect({{folder, SourceKind::Directory}});
    // The base name of "pkg/" is empty, yet the walk still adds its separator after both folder
    // path and prefix. The source path therefore has a doubled separator and the archive name
    // starts with "/".
    EXPECT_THAT(Records(entries), ElementsAre(Record{folder + Native("/data.bin"), "/data.bin"}));
}

TEST_F(SourceWalkTest, EmptyFolderPathAddsNothing) {
    std::vector<SourceEntry> entries;
    // An empty path is a success with no records; it is not taken to mean the current folder.
    EXPECT_TRUE(ExpandDirectory("", "prefix", entries).ok());
    EXPECT_THAT(entries, IsEmpty());
}

// Folders that cannot be listed fail, naming the folder, instead of leaving
// their files silently out of the image.
TEST_F(SourceWalkTest, FolderItemThatCannotBeListedFails) {
    const std::string file = temp_.WriteFile("file.bin", "f");
    // Three ways to fail: nothing there, a file where a folder is claimed, and a path that leads
    // through a file. The message must hold the path as it was given, in quotes.
    for (const std::string& folder : {temp_.Path("missing"), file, file + Native("/sub")}) {
        SCOPED_TRACE(folder);
        std::vector<SourceEntry> entries;
        const Status status = AppendSourceEntries({{folder, SourceKind::Directory}}, entries);
        EXPECT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr("\"" + folder + "\""));
    }
}

TEST_F(SourceWalkTest, SubfolderTooDeepToOpenFails) {
#ifdef _WIN32
    GTEST_SKIP() << "builds the tree through POSIX openat and mkdirat";
#else
    // Deeper than the longest path the system opens: fails even for root.
    const std::string longName(200, 'd');
    // The tree is built one level at a time relative to an open descriptor, because mkdir with the
    // full path would itself fail once the path grew too long.
    const int top = open(temp_.MakeFolder("deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    int fd = top;
    std::string path = temp_.Path("deep");
    std::string tooLong;
    for (int depth = 0; depth < 24; ++depth) {
        ASSERT_EQ(mkdirat(fd, longName.c_str(), 0755), 0);
        const int child = openat(fd, longName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(child, 0);
        // The parent is closed once the child is open, so at most two descriptors are held at a
        // time; the first pass closes `top` this way.
        close(fd);
        fd = child;
        path += "/" + longName;
        // PATH_MAX counts the terminating zero, so a path of exactly PATH_MAX characters is
        // already too long, hence ">=". Only the first such path is kept, since the walk must stop
        // there. Each level adds 201 characters, so 24 levels add 4824, past the 4096 that Linux
        // allows.
        if (tooLong.empty() && path.size() >= PATH_MAX) tooLong = path;
    }
    close(fd);
    // Guards the premise: on a system with a larger PATH_MAX the tree might not be deep enough,
    // and the test would then prove nothing.
    ASSERT_FALSE(tooLong.empty());

    std::vector<SourceEntry> entries;
    const Status status = ExpandDirectory(temp_.Path("deep"), "deep", entries);
    EXPECT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("\"" + tooLong + "\""));
#endif
}

TEST_F(SourceWalkTest, SubfolderWithoutAccessFails) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits do not lock a folder on Windows";
#else
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; SubfolderTooDeepToOpenFails covers it";
    temp_.WriteFile("pkg/locked/data.bin", "d");
    const std::string locked = temp_.Path("pkg/locked");
    // With all permission bits cleared the folder is still seen in its parent's listing but cannot
    // be opened. The failure must name this subfolder, not the item "pkg" above it.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::vector<SourceEntry> entries;
    const Status status = ExpandDirectory(temp_.Path("pkg"), "pkg", entries);
    EXPECT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("\"" + locked + "\""));
#endif
}

}  // namespace

namespace {

// `levels` folders, each holding two links to the folder below; the lowest
// holds `files` files. No loop, but 2^levels paths to every file.
std::string LinkLadder(const TempFolder& temp, int levels, int files) {
    std::string below = temp.MakeFolder("ladder/bottom");
    for (int i = 0; i < files; ++i) temp.WriteFile("ladder/bottom/f" + std::to_string(i), "x");
    // Each round links to the folder made in the round before, so the last one made is the top.
    // With 3 levels, "l2" leads to "l1", "l0" and "bottom", and a file is reached as
    // "l2/a/b/a/f0". With 0 levels the bottom folder itself is returned.
    for (int level = 0; level < levels; ++level) {
        const std::string folder = "ladder/l" + std::to_string(level);
        temp.MakeFolder(folder);
        temp.MakeSymlink(folder + "/a", below);
        temp.MakeSymlink(folder + "/b", below);
        below = temp.Path(folder);
    }
    return below;
}

TEST_F(SourceWalkTest, WalkStopsOnceItsFilesCanNoLongerFitAnImage) {
    SKIP_WITHOUT_POSIX_SPECIAL_FILES();
    const std::string top = LinkLadder(temp_, 30, 1);
    WalkOptions options;
    // The 30 levels give 2^30 paths to the one file, far too many to finish, so the test only ends
    // if the limit is checked during the walk. Reaching 1000 files takes about 2000 folder
    // entries, which the default bound on repeated folders has to allow.
    options.maxEntries = 1000;
    std::vector<SourceEntry> entries;
    const Status status = AppendSourceEntries({{top, SourceKind::Directory}}, entries, options);
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("more than 1000 files"));
    EXPECT_THAT(status.message(), HasSubstr("stopped at the folder \"" + top + kPathSeparator));
    // Records made before the stop stay in the list, filled exactly to the limit.
    EXPECT_EQ(entries.size(), 1000u);

    // File items count as well.
    entries.clear();
    const std::string file = temp_.WriteFile("single", "x");
    // Two records fit and the third item goes over. No folder is involved, so the message names
    // the file item itself.
    options.maxEntries = 2;
    const Status items = AppendSourceEntries(
        {{file, SourceKind::File}, {file, SourceKind::File}, {file, SourceKind::File}}, entries, options);
    EXPECT_THAT(items.message(), HasSubstr("stopped at \"" + file + "\""));
    EXPECT_EQ(entries.size(), 2u);
}

// Links that fan out with no file anywhere: 2^40 paths and not one record,
// so only the bound on folders entered again ends the walk.
TEST_F(SourceWalkTest, LinkGraphWithoutFilesEndsAtTheBoundOnRepeatedFolders) {
    SKIP_WITHOUT_POSIX_SPECIAL_FILES();
    const std::string top = LinkLadder(temp_, 40, 0);
    std::vector<SourceEntry> entries;
    const Status status = AppendSourceEntries({{top, SourceKind::Directory}}, entries);
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("stopped at the folder \"" + top + kPathSeparator));
    EXPECT_THAT(status.message(), HasSubstr("the walk has entered folders it had walked already " +
                                            std::to_string(kMaxRepeatedFolderVisits) + " times"));
    EXPECT_EQ(status.facts().kind, FailureKind::TooManyFolderVisits);
    // The facts carry the kind and the limit as values, so a caller need not read them out of the
    // message text.
    EXPECT_EQ(status.facts().limit, static_cast<std::int64_t>(kMaxRepeatedFolderVisits));
    EXPECT_THAT(entries, IsEmpty());
}

// Every entry into a folder entered before counts, over all items; below
// the bound a folder reached through two links is still walked under both names.
TEST_F(SourceWalkTest, EveryRepeatedFolderVisitCountsOverAllItems) {
    SKIP_WITHOUT_POSIX_SPECIAL_FILES();
    // 4 folders, entered 1 + 2 + 4 + 8 times: 11 times again; 8 paths to the file.
    const std::string top = LinkLadder(temp_, 3, 1);
    std::vector<std::string> names;
    for (const char* path : {"a/a/a", "a/a/b", "a/b/a", "a/b/b", "b/a/a", "b/a/b", "b/b/a", "b/b/b"}) {
        names.push_back(std::string("l2/") + path + "/f0");
    }
    struct Case {
        std::size_t items;
        std::size_t bound;
        bool fits;
    };
    // The bound is the number of repeats still allowed, so exactly 11 fits and 10 does not. A
    // second item starts with no folder new: its 15 entries all count, which gives 11 + 15 = 26. A
    // count started afresh for each item would wrongly pass with a bound of 25.
    for (const Case c : {Case{1, 11, true}, Case{1, 10, false}, Case{2, 26, true}, Case{2, 25, false}}) {
        SCOPED_TRACE(std::to_string(c.items) + " items, bound " + std::to_string(c.bound));
        WalkOptions options;
        options.maxRepeatedFolderVisits = c.bound;
        std::vector<SourceEntry> entries;
        const Status status =
            AppendSourceEntries(std::vector<SourceItem>(c.items, {top, SourceKind::Directory}), entries, options);
        if (c.fits) {
            ASSERT_TRUE(status.ok()) << status.message();
            // Each item contributes the same eight names, so with two items every name is expected
            // twice; the matcher counts duplicates.
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < c.items; ++i) expected.insert(expected.end(), names.begin(), names.end());
            EXPECT_THAT(ArchiveNames(entries), UnorderedElementsAreArray(expected));
        } else {
            EXPECT_EQ(status.facts().kind, FailureKind::TooManyFolderVisits) << status.message();
            EXPECT_EQ(entries.size(), 8 * c.items - 1);  // the last file's folder is the one not entered
        }
    }
}

TEST_F(SourceWalkTest, DefaultBoundLeavesRoomForTheVersionEntryWithinThePayloadLimits) {
    // Equality, not just "at most": one place is kept for the extra entry and none of the
    // payload's limit is lost.
    EXPECT_EQ(WalkOptions{}.maxEntries + 1, kPayloadLimits.maxEntries);
}

// The run's temporary file and the image it replaces: neither is recorded
// from a folder, whatever its name and also through a link; the image as a
// file item stops the walk, naming the item.
TEST_F(SourceWalkTest, ExcludedFileAndImageAreNeverRecordedWhateverTheirNames) {
    temp_.WriteFile("pkg/a.txt", "a");
    const std::string temporary = temp_.WriteFile("pkg/UserApp.bintmp~", "left over");
    const std::string image = temp_.WriteFile("pkg/sub/Image.bin", "older image");
    temp_.WriteFile("pkg/sub/b.txt", "b");
    if (SupportsPosixSpecialFiles()) {
        temp_.MakeSymlink("pkg/temporary-link", "UserApp.bintmp~");
        temp_.MakeSymlink("pkg/image-link", "sub/Image.bin");
    }
    WalkOptions options;
    // The files must exist by now, as their identity is taken from the disk. Comparing identities
    // instead of names is what lets the walk recognise them through the two links as well.
    options.excludedFile = FileIdOfPath(temporary);
    options.imageFile = FileIdOfPath(image);
    // Without an identity the option would be empty and exclude nothing, so a failed lookup is
    // reported here and not as a puzzling extra record later.
    ASSERT_TRUE(options.excludedFile.has_value());
    ASSERT_TRUE(options.imageFile.has_value());
    std::vector<SourceEntry> entries;
    ASSERT_TRUE(AppendSourceEntries({{temp_.Path("pkg"), SourceKind::Directory}}, entries, options).ok());
    EXPECT_THAT(ArchiveNames(entries), UnorderedElementsAre("pkg/a.txt", "pkg/sub/b.txt"));

    entries.clear();
    const std::string other = temp_.WriteFile("other.txt", "o");
    const Status refused = AppendSourceEntries(
        {{other, SourceKind::File}, {image, SourceKind::File}, {other, SourceKind::File}}, entries, options);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.facts().kind, FailureKind::ImageIsSource);
    EXPECT_EQ(refused.facts().subject, image);
    // The item before the image was recorded and the one after it was not: the walk ends at the
    // image instead of passing over it as it does inside a folder.
    EXPECT_EQ(entries.size(), 1u);
}

}  // namespace

}  // namespace zandrel
