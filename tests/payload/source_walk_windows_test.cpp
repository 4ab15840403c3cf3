// The walk and the writer on Windows: attributes, backslash paths, drive
// roots and names outside the legacy code pages. Runs under Wine too.
#include <windows.h>
#include <winioctl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "archive_reader.h"
#include "base/text.h"
#include "payload/file_id.h"
#include "payload/payload_archive.h"
#include "payload/source_walk.h"

using zandrel::Status;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

using Record = std::pair<std::string, std::string>;  // sourcePath, archiveName

// A fresh folder under the system's temporary folder, built with the same A
// functions the walk uses, removed with everything in it at the end.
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
    ~WindowsTempFolder() {
        // Read-only files would stop the removal.
        std::error_code error;
        for (const auto& child : std::filesystem::recursive_directory_iterator(path_, error)) {
            SetFileAttributesW(child.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(path_, error);
    }
    WindowsTempFolder(const WindowsTempFolder&) = delete;
    WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` is "\"-separated.
    std::string Path(const std::string& relative) const { return path_ + "\\" + relative; }

    std::string MakeFolder(const std::string& relative) const {
        for (std::size_t end = 0; end != std::string::npos;) {
            end = relative.find('\\', end + 1);
            const std::string folder = Path(relative.substr(0, end));
            if (!CreateDirectoryA(folder.c_str(), nullptr)) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << folder;
            }
        }
        return Path(relative);
    }

    std::string WriteFile(const std::string& relative, const std::string& bytes) const {
        if (const auto slash = relative.rfind('\\'); slash != std::string::npos) MakeFolder(relative.substr(0, slash));
        const std::string path = Path(relative);
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
        CloseHandle(file);
        return path;
    }

    void SetAttributes(const std::string& relative, DWORD attributes) const {
        EXPECT_TRUE(SetFileAttributesA(Path(relative).c_str(), attributes)) << relative << ": " << GetLastError();
    }

private:
    std::string path_;
};

// Makes a free drive letter name the folder `target` for the life of the
// object, as `subst` does.
//
// On Windows DefineDosDeviceA does that. Wine 8 accepts DefineDosDeviceA but
// its file access does not follow the link: a Wine drive is a symbolic link
// in the prefix's dosdevices folder ($WINEPREFIX/dosdevices/q: -> a Unix
// folder). Its mount manager makes and removes those links on request, as
// winecfg does, through the Wine-only IOCTL_MOUNTMGR_DEFINE_UNIX_DRIVE; the
// Unix path of the folder comes from wine_get_unix_file_name, whose presence
// in kernel32 tells Wine from Windows.
class MappedDrive {
public:
    explicit MappedDrive(std::string target) : target_(std::move(target)) {
        const std::optional<std::string> unixPath = WineUnixPath();
        wine_ = unixPath.has_value();
        const DWORD used = GetLogicalDrives();
        for (char letter = 'Q'; letter <= 'Z' && device_.empty(); ++letter) {
            if ((used & (1u << (letter - 'A'))) != 0) continue;
            const std::string device = std::string(1, letter) + ":";
            if (wine_ ? DefineWineDrive(letter, unixPath) : DefineDosDeviceA(0, device.c_str(), target_.c_str())) {
                device_ = device;
            }
        }
    }
    ~MappedDrive() {
        if (device_.empty()) return;
        if (wine_) {
            DefineWineDrive(device_[0], std::nullopt);
        } else {
            DefineDosDeviceA(DDD_REMOVE_DEFINITION, device_.c_str(), target_.c_str());
        }
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    bool mapped() const { return !device_.empty(); }
    // "Q:\", the root of the drive.
    std::string root() const { return device_ + "\\"; }

private:
    // Wine's include/ddk/mountmgr.h, as of Wine 8.
    struct WineUnixDrive {
        ULONG size;
        ULONG type;
        ULONG fsType;
        DWORD serial;
        ULONGLONG unixDevice;
        WCHAR letter;
        USHORT mountPointOffset;  // of a NUL-terminated Unix path after the struct
        USHORT deviceOffset;
        USHORT labelOffset;
    };
    static constexpr DWORD kDefineUnixDrive =
        CTL_CODE(0x6D /* MOUNTMGRCONTROLTYPE */, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

    // The Unix path of `target_` under Wine; none on Windows.
    std::optional<std::string> WineUnixPath() const {
        using UnixFileName = char*(CDECL*)(const WCHAR*);
        const auto unixFileName = reinterpret_cast<UnixFileName>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        if (unixFileName == nullptr) return std::nullopt;
        const std::wstring wide = std::filesystem::path(target_).wstring();
        char* path = unixFileName(wide.c_str());
        if (path == nullptr) return std::nullopt;
        std::string unixPath = path;
        HeapFree(GetProcessHeap(), 0, path);
        return unixPath;
    }

    // Points the drive at `mountPoint`, or removes it when there is none.
    static bool DefineWineDrive(char letter, const std::optional<std::string>& mountPoint) {
        std::vector<char> buffer(sizeof(WineUnixDrive) + (mountPoint ? mountPoint->size() + 1 : 0));
        WineUnixDrive drive{};
        drive.size = static_cast<ULONG>(buffer.size());
        drive.type = mountPoint ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
        drive.letter = static_cast<WCHAR>(letter - 'A' + 'a');
        if (mountPoint) {
            drive.mountPointOffset = sizeof drive;
            std::copy(mountPoint->begin(), mountPoint->end(), buffer.begin() + sizeof drive);
        }
        std::memcpy(buffer.data(), &drive, sizeof drive);
        HANDLE manager = CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE) return false;
        DWORD returned = 0;
        const bool done =
            DeviceIoControl(manager, kDefineUnixDrive, buffer.data(), drive.size, nullptr, 0, &returned, nullptr);
        CloseHandle(manager);
        return done;
    }

    std::string target_;
    std::string device_;
    bool wine_ = false;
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

// Names outside the legacy code page survive only with the executable's
// manifest; without it every other check here means less.
TEST(WindowsCodePageTest, ActiveCodePageIsUtf8) {
    EXPECT_EQ(GetACP(), 65001u);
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

TEST_F(WindowsWalkTest, DriveRootWalksWithAnEmptyPrefix) {
    temp_.WriteFile("drive\\top.txt", "top");
    temp_.WriteFile("drive\\sub\\low.txt", "low");
    const MappedDrive drive(temp_.Path("drive"));
    ASSERT_TRUE(drive.mapped()) << GetLastError();
    const std::string root = drive.root();

    std::vector<SourceEntry> entries = Collect({{root, SourceKind::Directory}});

    EXPECT_THAT(Records(entries), UnorderedElementsAre(Pair(root + "\\top.txt", "/top.txt"),
                                                       Pair(root + "\\sub\\low.txt", "/sub/low.txt")));
    EXPECT_THAT(PackAndReadBack(temp_, std::move(entries)),
                UnorderedElementsAre(Pair("/top.txt", "top"), Pair("/sub/low.txt", "low")));
}

TEST_F(WindowsWalkTest, EmptyDriveRootGivesNoRecords) {
    // A drive's root lists no "." or "..", so an empty one finds nothing at all.
    temp_.MakeFolder("empty");
    const MappedDrive drive(temp_.Path("empty"));
    ASSERT_TRUE(drive.mapped()) << GetLastError();

    EXPECT_THAT(Collect({{drive.root(), SourceKind::Directory}}), IsEmpty());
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
    WalkOptions options;
    options.excludedFile = FileIdOfPath(own);
    ASSERT_TRUE(options.excludedFile.has_value());

    EXPECT_THAT(ArchiveNames(Collect({{temp_.Path("pkg"), SourceKind::Directory}}, options)),
                ElementsAre("pkg/keep.txt"));
}

TEST_F(WindowsWalkTest, ArchiveRefusesToPackItself) {
    const std::string archive = temp_.Path("payload.tar.gz");
    const Status written =
        WritePayloadArchive(archive.c_str(), "1.0.0.1", {{archive, "payload.tar.gz", SourceKind::File}});

    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.message(), HasSubstr("is the payload archive being written"));
}

TEST_F(WindowsWalkTest, FolderThatCannotBeListedIsNamedWithTheReason) {
    temp_.WriteFile("file.txt", "x");
    const std::pair<std::string, int> cases[] = {
        {temp_.Path("missing"), ENOENT},
        {temp_.Path("file.txt"), ENOTDIR},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        std::vector<SourceEntry> entries;
        const Status status = ExpandDirectory(path, "x", entries);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot list folder " + zandrel::Quoted(path) + ": " + zandrel::ErrnoText(error));
    }
}

}  // namespace
