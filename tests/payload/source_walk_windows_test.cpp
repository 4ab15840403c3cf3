// The walk and the writer on Windows: attributes, backslash paths, drive
// roots, paths past MAX_PATH, names ending in a dot or a space and names
// outside the legacy code pages. Runs under Wine too.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/windows_error.h"
#include "payload/file_id.h"
#include "payload/payload_archive.h"
#include "payload/source_walk.h"
#include "support/archive_reader.h"
#include "support/mapped_drive_windows.h"

namespace zandrel {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

using Record = std::pair<std::string, std::string>;  // sourcePath, archiveName

// The form of `path` that Windows takes as it is: no length limit, and a
// name that ends in a dot or a space stays as it is. `path` is absolute,
// with single backslashes. Written here apart from the code under test.
std::wstring Verbatim(const std::string& path) {
    std::wstring wide(path.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return L"\\\\?\\" + wide;
}

// Removes `path` and everything below it, whatever the length of the paths
// and the names in them.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            // Read-only files would stop the removal.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

// A fresh folder under the system's temporary folder, built with the
// system's own calls on paths taken as they are, removed with everything in
// it at the end.
class WindowsTempFolder {
public:
    WindowsTempFolder() {
        char base[MAX_PATH + 1];
        const DWORD length = GetTempPathA(sizeof base, base);  // ends with a backslash
        static unsigned counter = 0;
        path_ = std::string(base, length) + "zandrel-walk-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        EXPECT_TRUE(CreateDirectoryA(path_.c_str(), nullptr)) << path_ << ": " << GetLastError();
    }
    ~WindowsTempFolder() { RemoveTree(Verbatim(path_)); }
    WindowsTempFolder(const WindowsTempFolder&) = delete;
    WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` is "\"-separated.
    std::string Path(const std::string& relative) const { return path_ + "\\" + relative; }

    std::string MakeFolder(const std::string& relative) const {
        for (std::size_t end = 0; end != std::string::npos;) {
            end = relative.find('\\', end + 1);
            const std::string folder = Path(relative.substr(0, end));
            if (!CreateDirectoryW(Verbatim(folder).c_str(), nullptr)) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << folder;
            }
        }
        return Path(relative);
    }

    std::string WriteFile(const std::string& relative, const std::string& bytes) const {
        if (const auto slash = relative.rfind('\\'); slash != std::string::npos) MakeFolder(relative.substr(0, slash));
        const std::string path = Path(relative);
        HANDLE file = CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
        CloseHandle(file);
        return path;
    }

    void SetAttributes(const std::string& relative, DWORD attributes) const {
        EXPECT_TRUE(SetFileAttributesW(Verbatim(Path(relative)).c_str(), attributes))
            << relative << ": " << GetLastError();
    }

private:
    std::string path_;
};

std::vector<Record> Records(const std::vector<SourceEntry>& entries) {
    std::vector<Record> records;
    for (const SourceEntry& entry : entries) records.emplace_back(entry.sourcePath, entry.archiveName);
    return records;
}

std::vector<std::string> ArchiveNames(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> names;
    for (const SourceEntry& entry : entries) names.push_back(entry.archiveName);
    return names;
}

std::vector<SourceEntry> Collect(const std::vector<SourceItem>& items, const WalkOptions& options = {}) {
    std::vector<SourceEntry> entries;
    const Status status = AppendSourceEntries(items, entries, options);
    EXPECT_TRUE(status.ok()) << status.message();
    return entries;
}

// Bytes that text mode would change: LF, CR LF, the 0x1A that ends a text
// file, NUL; then enough varying bytes to take several read chunks.
std::string BinaryBytes() {
    const char head[] = {'a', '\n', 'b', '\r', '\n', 'c', '\x1A', 'd', '\0', '\xFF', '\r'};
    std::string bytes(head, sizeof head);
    for (unsigned i = 0; bytes.size() < 70000; ++i) bytes.push_back(static_cast<char>(i * 131 + i / 256));
    return bytes;
}

// Packs `entries` into an archive in `temp` and reads it back: the names and
// data after "./user_ver".
std::vector<std::pair<std::string, std::string>> PackAndReadBack(const WindowsTempFolder& temp,
                                                                 std::vector<SourceEntry> entries) {
    const std::string archive = temp.Path("payload.tar.gz");
    const Status written = WritePayloadArchive(archive.c_str(), "1.0.0.1", std::move(entries));
    EXPECT_TRUE(written.ok()) << written.message();
    ArchiveContents contents;
    EXPECT_TRUE(ReadArchive(archive, contents));
    std::vector<std::pair<std::string, std::string>> members;
    for (std::size_t i = 1; i < contents.members.size(); ++i) {
        members.emplace_back(contents.members[i].name, contents.members[i].bytes);
    }
    return members;
}

class WindowsWalkTest : public ::testing::Test {
protected:
    WindowsTempFolder temp_;
};

TEST_F(WindowsWalkTest, HiddenAndSystemItemsInsideAWalkedFolderAreLeftOut) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool packed;
    };
    const Case cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL, true},
        {"readonly", FILE_ATTRIBUTE_READONLY, true},
        {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"system", FILE_ATTRIBUTE_SYSTEM, false},
        {"hidden-system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
        {"hidden-readonly", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, false},
    };
    std::vector<std::string> expected;
    for (const Case& item : cases) {
        const std::string file = std::string("pkg\\") + item.name + ".bin";
        const std::string folder = std::string("pkg\\") + item.name + "-dir";
        temp_.WriteFile(file, item.name);
        temp_.WriteFile(folder + "\\inner.txt", item.name);
        temp_.SetAttributes(file, item.attributes);
        temp_.SetAttributes(folder, item.attributes);
        if (item.packed) {
            expected.push_back(std::string("pkg/") + item.name + ".bin");
            expected.push_back(std::string("pkg/") + item.name + "-dir/inner.txt");
        }
    }

    const std::vector<SourceEntry> entries = Collect({{temp_.Path("pkg"), SourceKind::Directory}});

    EXPECT_THAT(ArchiveNames(entries), UnorderedElementsAreArray(expected));
}

TEST_F(WindowsWalkTest, HiddenItemsOfTheListAreStillPacked) {
    const std::string file = temp_.WriteFile("hidden.bin", "listed");
    temp_.WriteFile("secret\\inner.txt", "walked");
    temp_.SetAttributes("hidden.bin", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    temp_.SetAttributes("secret", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    std::vector<SourceEntry> entries =
        Collect({{file, SourceKind::File}, {temp_.Path("secret"), SourceKind::Directory}});

    EXPECT_THAT(Records(entries),
                ElementsAre(Pair(file, "hidden.bin"), Pair(temp_.Path("secret\\inner.txt"), "secret/inner.txt")));
    EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)),
                ElementsAre(Pair("hidden.bin", "listed"), Pair("secret/inner.txt", "walked")));
}

TEST_F(WindowsWalkTest, BackslashPathsGiveSlashSeparatedNames) {
    temp_.WriteFile("pkg\\sub\\deep\\a.txt", "a");
    temp_.WriteFile("pkg\\b.txt", "b");
    const std::string pkg = temp_.Path("pkg");

    struct Case {
        SourceItem item;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {{pkg, SourceKind::Directory},
         {{pkg + "\\b.txt", "pkg/b.txt"}, {pkg + "\\sub\\deep\\a.txt", "pkg/sub/deep/a.txt"}}},
        // A trailing separator: an empty prefix, and the doubled separator
        // stays in the paths, which Windows reads as one.
        {{pkg + "\\", SourceKind::Directory},
         {{pkg + "\\\\b.txt", "/b.txt"}, {pkg + "\\\\sub\\deep\\a.txt", "/sub/deep/a.txt"}}},
        {{pkg + "\\sub\\deep\\a.txt", SourceKind::File}, {{pkg + "\\sub\\deep\\a.txt", "a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.path);
        std::vector<SourceEntry> entries = Collect({c.item});
        EXPECT_THAT(Records(entries), UnorderedElementsAreArray(c.records));
        // Every recorded path opens.
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& [path, name] : c.records) expected.emplace_back(name, name.ends_with("a.txt") ? "a" : "b");
        EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)), UnorderedElementsAreArray(expected));
    }
}

TEST_F(WindowsWalkTest, DriveRootWalksTheRootWhateverTheDrivesCurrentFolder) {
    temp_.WriteFile("drive\\top.txt", "top");
    temp_.WriteFile("drive\\sub\\low.txt", "low");
    const MappedDrive drive(temp_.Path("drive"));
    ASSERT_TRUE(drive.mapped()) << GetLastError();
    // As after the open-file dialog picked a file in "sub": the drive's
    // current folder is no longer its root.
    const CurrentFolder current(drive.root() + "sub");
    ASSERT_TRUE(current.changed()) << GetLastError();

    // "Q:" as the folder picker gives a drive's root, "Q:\" as typed.
    for (const std::string& root : {drive.device(), drive.root()}) {
        SCOPED_TRACE(root);
        std::vector<SourceEntry> entries = Collect({{root, SourceKind::Directory}});

        EXPECT_THAT(Records(entries), UnorderedElementsAre(Pair(root + "\\top.txt", "/top.txt"),
                                                           Pair(root + "\\sub\\low.txt", "/sub/low.txt")));
        EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)),
                    UnorderedElementsAre(Pair("/top.txt", "top"), Pair("/sub/low.txt", "low")));
    }
}

TEST_F(WindowsWalkTest, EmptyDriveRootGivesNoRecords) {
    // A drive's root lists no "." or "..", so an empty one finds nothing at all.
    temp_.MakeFolder("empty");
    const MappedDrive drive(temp_.Path("empty"));
    ASSERT_TRUE(drive.mapped()) << GetLastError();

    for (const std::string& root : {drive.device(), drive.root()}) {
        SCOPED_TRACE(root);
        EXPECT_THAT(Collect({{root, SourceKind::Directory}}), IsEmpty());
    }
}

// A folder path of exactly `length` characters: `base` and names of at
// most 40 characters below it.
std::string DeepFolderPath(const std::string& base, std::size_t length) {
    std::string path = base;
    while (path.size() < length) {
        const std::size_t left = length - path.size();  // a separator and a name
        // Never leave room for a separator alone.
        const std::size_t name = left <= 41 ? left - 1 : left - 41 >= 2 ? 40 : 38;
        path += "\\" + std::string(name, 'd');
    }
    return path;
}

TEST_F(WindowsWalkTest, FoldersPastTheLegacyPathLimitArePackedWhole) {
    // MAX_PATH is 260 characters, the terminating zero included. From 257 a
    // folder's pattern "folder\*.*" passes it; from 250 the paths of the
    // files inside it do.
    for (const std::size_t length : {250, 256, 257, 260, 300}) {
        // The deep folder as the item itself, and below a walked item.
        for (const std::size_t depthBelowItem : {0, 60}) {
            SCOPED_TRACE("folder of " + std::to_string(length) + " characters, " + std::to_string(depthBelowItem) +
                         " below the item");
            const std::string base =
                temp_.MakeFolder("case-" + std::to_string(length) + "-" + std::to_string(depthBelowItem));
            const std::string item = DeepFolderPath(base, length - depthBelowItem);
            const std::string deep = DeepFolderPath(item, length);
            ASSERT_EQ(deep.size(), length);
            const auto relative = [this](const std::string& path) { return path.substr(temp_.path().size() + 1); };
            temp_.WriteFile(relative(item + "\\top.bin"), "top " + item);
            temp_.WriteFile(relative(deep + "\\f.bin"), "f " + deep);
            temp_.WriteFile(relative(deep + "\\inner\\g.bin"), "g " + deep);
            std::string deepName = BaseName(item) + deep.substr(item.size());
            std::replace(deepName.begin(), deepName.end(), '\\', '/');

            std::vector<SourceEntry> entries = Collect({{item, SourceKind::Directory}});

            EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)),
                        UnorderedElementsAre(Pair(BaseName(item) + "/top.bin", "top " + item),
                                             Pair(deepName + "/f.bin", "f " + deep),
                                             Pair(deepName + "/inner/g.bin", "g " + deep)));
        }
    }
}

TEST_F(WindowsWalkTest, NamesEndingInADotOrASpaceArePackedWithTheirOwnBytes) {
    // Names a Linux share or an archive can bring. The system's path rules
    // drop trailing dots and spaces, which would read each of these as its
    // neighbour without them.
    const std::pair<std::string, std::string> files[] = {
        {"a", "plain a"},
        {"a.", "a and a dot"},
        {"c", "plain c"},
        {"c..", "c and two dots"},
        {"b", "plain b"},
        {"b ", "b and a space"},
        {"d", "plain d"},
        {"d. .", "d, a dot, a space, a dot"},
        {"sub\\in.txt", "in the plain folder"},
        {"sub.\\in.txt", "in the folder with a dot"},
        {"sub \\in.txt", "in the folder with a space"},
    };
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& [name, bytes] : files) {
        temp_.WriteFile("pkg\\" + name, bytes);
        std::string archiveName = "pkg/" + name;
        std::replace(archiveName.begin(), archiveName.end(), '\\', '/');
        expected.emplace_back(archiveName, bytes);
    }
    // Items of the list whose own names end in a dot.
    expected.emplace_back("a.", "a and a dot");
    expected.emplace_back("sub./in.txt", "in the folder with a dot");

    std::vector<SourceEntry> entries = Collect({{temp_.Path("pkg"), SourceKind::Directory},
                                                {temp_.Path("pkg\\a."), SourceKind::File},
                                                {temp_.Path("pkg\\sub."), SourceKind::Directory}});

    EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)), UnorderedElementsAreArray(expected));
}

TEST_F(WindowsWalkTest, NameOutsideTheLegacyCodePageIsPackedIntact) {
    const std::string name = "Ω-ü-😀.bin";
    const std::string bytes = BinaryBytes();
    temp_.WriteFile("uni\\" + name, bytes);

    std::vector<SourceEntry> entries = Collect({{temp_.Path("uni"), SourceKind::Directory}});

    EXPECT_THAT(Records(entries), ElementsAre(Pair(temp_.Path("uni\\" + name), "uni/" + name)));
    const auto members = PackAndReadBack(temp_, std::move(entries));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].first, "uni/" + name);
    EXPECT_TRUE(members[0].second == bytes) << "the data changed on its way through the archive";
}

TEST_F(WindowsWalkTest, ExcludedFileIsFoundWithoutAnInodeFromTheListing) {
    temp_.WriteFile("pkg\\keep.txt", "keep");
    const std::string own = temp_.WriteFile("pkg\\image.bintmp~", "own");
    // Another file, though the system's path rules would read its name as the excluded one's.
    temp_.WriteFile("pkg\\image.bintmp~.", "not own");
    WalkOptions options;
    options.excludedFile = FileIdOfPath(own);
    ASSERT_TRUE(options.excludedFile.has_value());

    EXPECT_THAT(ArchiveNames(Collect({{temp_.Path("pkg"), SourceKind::Directory}}, options)),
                UnorderedElementsAre("pkg/keep.txt", "pkg/image.bintmp~."));
}

TEST_F(WindowsWalkTest, ArchiveRefusesToPackItself) {
    const std::string archive = temp_.Path("payload.tar.gz");
    const Status written =
        WritePayloadArchive(archive.c_str(), "1.0.0.1", {{archive, "payload.tar.gz", SourceKind::File}});

    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.message(), HasSubstr("is the payload archive being written"));
}

TEST_F(WindowsWalkTest, FileThatCannotBeReadIsNamedWithTheSystemsReason) {
    const std::string locked = temp_.WriteFile("locked.bin", "locked");
    const std::string missing = temp_.Path("missing.bin");
    // Another program holds it open without sharing: the C runtime would
    // call that "Permission denied".
    HANDLE holder = CreateFileW(Verbatim(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    struct Case {
        std::string path;
        FailureKind kind;
        std::string doing;
        std::string reason;
    };
    const Case cases[] = {
        {locked, FailureKind::OpenFile, "open", WindowsError(ERROR_SHARING_VIOLATION).text},
        {missing, FailureKind::ReadFile, "read the size of", WindowsError(ERROR_FILE_NOT_FOUND).text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Status status =
            WritePayloadArchive(temp_.Path("payload.tar.gz").c_str(), "1", {{c.path, "x.bin", SourceKind::File}});
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot " + c.doing + " " + Quoted(c.path) + ": " + c.reason);
        EXPECT_EQ(status.facts().kind, c.kind);
        EXPECT_EQ(status.facts().error.text, c.reason);
    }
    CloseHandle(holder);
}

TEST_F(WindowsWalkTest, FolderThatCannotBeListedIsNamedWithTheReason) {
    temp_.WriteFile("file.txt", "x");
    // The system's own words, as it gives them for each case.
    const std::pair<std::string, std::string> cases[] = {
        {temp_.Path("missing"), WindowsError(ERROR_FILE_NOT_FOUND).text},
        {temp_.Path("missing\\below"), WindowsError(ERROR_PATH_NOT_FOUND).text},
        {temp_.Path("file.txt"), ErrnoText(ENOTDIR)},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        std::vector<SourceEntry> entries;
        const Status status = ExpandDirectory(path, "x", entries);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot list the folder " + Quoted(path) + ": " + reason);
    }
}

}  // namespace

}  // namespace zandrel
