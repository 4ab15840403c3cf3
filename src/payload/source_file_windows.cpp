#include "payload/source_file.h"

#include <windows.h>

#include <fcntl.h>

#include <optional>

#include "base/windows_error.h"
#include "base/windows_handle.h"
#include "base/windows_path.h"

namespace zandrel {

// Files are reached by their extended-length paths (base/windows_path.h):
// no path is too long, and a name ending in a dot or a space is read, not
// the neighbour the usual path rules would make of it.

namespace {

Status SystemFailure(FailureKind kind, Action action, const std::string& path, DWORD error) {
    return Failure::System(kind, action, path, WindowsError(error));
}

// Opens what `path` names, links followed, a folder included so that it can
// be told apart. Every sharing is allowed: packing keeps no other program
// from the file. Fails, naming the path, as `kind` while doing `action`.
Status OpenPath(const std::string& path, DWORD access, DWORD flags, FailureKind kind, Action action,
                WindowsHandle& opened) {
    const std::optional<std::wstring> wide = ExtendedLengthPath(path);
    if (!wide) return Failure::System(kind, action, path, kPathNotUtf8);
    opened.Reset(CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    if (!opened.valid()) return SystemFailure(kind, action, path, GetLastError());
    return Status::Ok();
}

// The size of the regular file open on `handle`; fails for anything else:
// a pipe would hang the first read and a device would never end.
Status RegularFileSize(HANDLE handle, const std::string& path, std::int64_t& size) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_PIPE:
            return Failure::NotRegularFile(path, FileType::Pipe);
        case FILE_TYPE_CHAR:
            return Failure::NotRegularFile(path, FileType::Device);
        default:
            return Failure::NotRegularFile(path, FileType::Something);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return SystemFailure(FailureKind::ReadFile, Action::ReadSize, path, GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure::NotRegularFile(path, FileType::Folder);
    }
    size = static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    return Status::Ok();
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    WindowsHandle file;
    // Reading attributes only: a file another program holds without sharing still answers.
    if (Status opened = OpenPath(path, FILE_READ_ATTRIBUTES, 0, FailureKind::ReadFile, Action::ReadSize, file);
        !opened.ok()) {
        return opened;
    }
    return RegularFileSize(file.get(), path, size);
}

Status CheckFolder(const std::string& path) {
    WindowsHandle folder;
    if (Status opened = OpenPath(path, FILE_READ_ATTRIBUTES, 0, FailureKind::ReadFile, Action::Read, folder);
        !opened.ok()) {
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.get(), &info)) {
        return SystemFailure(FailureKind::ReadFile, Action::Read, path, GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Failure::NotFolder(path);
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    WindowsHandle file;
    if (Status opened =
            OpenPath(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN, FailureKind::OpenFile, Action::Open, file);
        !opened.ok()) {
        return opened;
    }
    // Told apart before the descriptor takes it: a folder's handle is no file's.
    std::int64_t size = 0;
    if (Status regular = RegularFileSize(file.get(), path, size); !regular.ok()) return regular;
    if (Status adopted = FileHandle::Adopt(file, _O_RDONLY, path, FailureKind::OpenFile, Action::Open, file_);
        !adopted.ok()) {
        return adopted;
    }
    return Opened();
}

}  // namespace zandrel
