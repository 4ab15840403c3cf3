#include "payload/directory_listing.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "base/windows_error.h"
#include "base/windows_handle.h"
#include "base/windows_path.h"
#include "base/windows_text.h"

namespace zandrel {

namespace {

Status ListingFailure(const std::string& folderPath, const SystemError& error) {
    return Failure::System(FailureKind::ListFolder, Action::ListFolder, folderPath, error);
}

ListedKind KindOfAttributes(DWORD attributes) {
    // Hidden and system come first: a hidden folder is not walked either.
    if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return ListedKind::Skipped;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ListedKind::Folder;
    return ListedKind::File;
}

}  // namespace

// The folder is listed through its own handle: the folder identified is the
// one listed, and one that holds nothing cannot be mistaken for one that
// cannot be reached, as a search by pattern would.
struct DirectoryListing::Handle {
    WindowsHandle folder;
    // One batch of entries from the system, and where the next one starts.
    alignas(LONGLONG) unsigned char batch[8192];
    std::size_t next = 0;
    bool batchLeft = false;
};

DirectoryListing::DirectoryListing() = default;
DirectoryListing::~DirectoryListing() = default;

Status DirectoryListing::Open(const std::string& folderPath) {
    handle_ = std::make_unique<Handle>();
    folderPath_ = folderPath;

    const std::optional<std::wstring> path = ExtendedLengthPath(folderPath);
    if (!path) return ListingFailure(folderPath, kPathNotUtf8);
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFile open a folder.
    handle_->folder.Reset(CreateFileW(path->c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle_->folder.valid()) {
        return ListingFailure(folderPath, WindowsError(GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_->folder.get(), &info)) {
        return ListingFailure(folderPath, WindowsError(GetLastError()));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return ListingFailure(folderPath, ErrnoError(ENOTDIR));
    }
    id_ = FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    return Status::Ok();
}

Status DirectoryListing::NextListed(ListedEntry& entry, bool& done) {
    for (;;) {
        if (!handle_->batchLeft) {
            if (!GetFileInformationByHandleEx(handle_->folder.get(), FileFullDirectoryInfo, handle_->batch,
                                              sizeof handle_->batch)) {
                const DWORD error = GetLastError();
                // The first batch of a folder without any entry, such as an
                // empty drive root (no "." or ".."), ends as "file not found".
                if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) {
                    done = true;
                    return Status::Ok();
                }
                return ListingFailure(folderPath_, WindowsError(error));
            }
            handle_->next = 0;
            handle_->batchLeft = true;
        }
        const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(handle_->batch + handle_->next);
        if (info->NextEntryOffset == 0) {
            handle_->batchLeft = false;
        } else {
            handle_->next += info->NextEntryOffset;
        }
        const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(WCHAR));
        if (name == L"." || name == L"..") continue;

        std::optional<std::string> text = TextFromWide(name);
        if (!text) {
            return Failure::NameNotUnicode(folderPath_, DisplayTextFromWide(name));
        }
        entry.name = std::move(*text);
        // The file index the listing gives is not asked for; the walk asks
        // by path when it needs one.
        entry.inode = 0;
        entry.kind = KindOfAttributes(info->FileAttributes);
        done = false;
        return Status::Ok();
    }
}

}  // namespace zandrel
