#include "payload/directory_listing.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/text.h"

using zandrel::Status;

namespace {

Status ListingFailure(const std::string& folderPath, const zandrel::SystemError& error) {
    return zandrel::PathFailure(zandrel::FailureKind::ListFolder, "list folder", folderPath, error);
}

// The system's own words for a Win32 error code, in the active code page.
std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 ? std::string(text, length) : "system error " + std::to_string(error);
    LocalFree(text);
    // FormatMessage ends its text with a period and a line break.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

zandrel::SystemError WindowsSystemError(DWORD error) {
    return zandrel::SystemError(zandrel::ErrorSource::Windows, error, SystemErrorText(error));
}

bool EndsWithSeparatorOrDrive(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

ListedKind KindOfAttributes(unsigned attributes) {
    // Hidden and system come first: a hidden folder is not walked either.
    if ((attributes & (_A_HIDDEN | _A_SYSTEM)) != 0) return ListedKind::Skipped;
    if ((attributes & _A_SUBDIR) != 0) return ListedKind::Folder;
    return ListedKind::File;
}

}  // namespace

struct DirectoryListing::Handle {
    intptr_t find = -1;
    _finddata64i32_t found{};
    // The search hands out its first entry when it starts; Next gives it first.
    bool pending = false;
    ~Handle() {
        if (find != -1) _findclose(find);
    }
};

DirectoryListing::DirectoryListing() = default;
DirectoryListing::~DirectoryListing() = default;

Status DirectoryListing::Open(const std::string& folderPath) {
    handle_ = std::make_unique<Handle>();
    folderPath_ = folderPath;

    // "X:\" and "X:" must not become "X:\\*.*".
    const std::string pattern = folderPath + (EndsWithSeparatorOrDrive(folderPath) ? "*.*" : "\\*.*");
    handle_->find = _findfirst64i32(pattern.c_str(), &handle_->found);
    // A drive's root has no "." or "..": when it is empty, the search finds
    // nothing and fails with ENOENT, just as for a folder that is missing.
    // Opening the folder itself tells the two apart.
    const int findError = handle_->find == -1 ? errno : 0;
    handle_->pending = handle_->find != -1;

    HANDLE folder = CreateFileA(folderPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return ListingFailure(folderPath, findError != 0 ? zandrel::ErrnoError(findError) : WindowsSystemError(error));
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool examined = GetFileInformationByHandle(folder, &info);
    const DWORD error = GetLastError();
    CloseHandle(folder);
    if (!examined) return ListingFailure(folderPath, WindowsSystemError(error));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return ListingFailure(folderPath, zandrel::ErrnoError(ENOTDIR));
    }
    if (findError != 0 && findError != ENOENT) return ListingFailure(folderPath, zandrel::ErrnoError(findError));
    id_ = FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    return Status::Ok();
}

Status DirectoryListing::Next(ListedEntry& entry, bool& done) {
    for (;;) {
        if (handle_->pending) {
            handle_->pending = false;
        } else if (handle_->find == -1 || _findnext64i32(handle_->find, &handle_->found) != 0) {
            // The search ends with ENOENT; anything else is a failure.
            if (handle_->find != -1 && errno != ENOENT) return ListingFailure(folderPath_, zandrel::ErrnoError(errno));
            done = true;
            return Status::Ok();
        }
        const char* name = handle_->found.name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;

        entry.name = name;
        // The search gives no file index; the walk asks by path when it needs one.
        entry.inode = 0;
        entry.kind = KindOfAttributes(handle_->found.attrib);
        done = false;
        return Status::Ok();
    }
}
