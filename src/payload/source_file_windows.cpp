#include "payload/source_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/io_chunk.h"
#include "base/text.h"
#include "base/windows_error.h"
#include "base/windows_path.h"

using zandrel::Status;

// Files are reached by their extended-length paths (base/windows_path.h):
// no path is too long, and a name ending in a dot or a space is read, not
// the neighbour the usual path rules would make of it.

namespace {

Status SystemFailure(zandrel::FailureKind kind, const std::string& doing, const std::string& path, DWORD error) {
    return zandrel::PathFailure(kind, doing, path, zandrel::WindowsError(error));
}

Status NotRegular(const std::string& path, const char* kind) {
    return Status::Failure(zandrel::Quoted(path) + " is " + kind + ", not a regular file",
                           {zandrel::FailureKind::NotRegularFile, path});
}

// Closes the handle unless it is handed on.
class ScopedHandle {
public:
    ScopedHandle() = default;
    ~ScopedHandle() {
        if (valid()) CloseHandle(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle) {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens what `path` names, links followed, a folder included so that it can
// be told apart. Every sharing is allowed: packing keeps no other program
// from the file. Fails, naming the path, with `doing` and the system's reason.
Status OpenPath(const std::string& path, DWORD access, DWORD flags, zandrel::FailureKind kind, const std::string& doing,
                ScopedHandle& opened) {
    const std::optional<std::wstring> wide = zandrel::ExtendedLengthPath(path);
    if (!wide) return zandrel::PathFailure(kind, doing, path, zandrel::kPathNotUtf8);
    HANDLE handle = CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return SystemFailure(kind, doing, path, GetLastError());
    opened.Reset(handle);
    return Status::Ok();
}

// The size of the regular file open on `handle`; fails for anything else:
// a pipe would hang the first read and a device would never end.
Status RegularFileSize(HANDLE handle, const std::string& path, std::int64_t& size) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_PIPE:
            return NotRegular(path, "a pipe");
        case FILE_TYPE_CHAR:
            return NotRegular(path, "a device");
        default:
            return NotRegular(path, "something other");
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return SystemFailure(zandrel::FailureKind::ReadFile, "read the size of", path, GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotRegular(path, "a folder");
    size = static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    return Status::Ok();
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    ScopedHandle file;
    // Reading attributes only: a file another program holds without sharing still answers.
    if (Status opened =
            OpenPath(path, FILE_READ_ATTRIBUTES, 0, zandrel::FailureKind::ReadFile, "read the size of", file);
        !opened.ok()) {
        return opened;
    }
    return RegularFileSize(file.get(), path, size);
}

Status CheckFolder(const std::string& path) {
    ScopedHandle folder;
    if (Status opened = OpenPath(path, FILE_READ_ATTRIBUTES, 0, zandrel::FailureKind::ReadFile, "read", folder);
        !opened.ok()) {
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.get(), &info)) {
        return SystemFailure(zandrel::FailureKind::ReadFile, "read", path, GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Status::Failure("\"" + path + "\" is not a folder", {zandrel::FailureKind::NotFolder, path});
    }
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    ScopedHandle file;
    if (Status opened =
            OpenPath(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN, zandrel::FailureKind::OpenFile, "open", file);
        !opened.ok()) {
        return opened;
    }
    // Also when the file was swapped for something else after its size was taken.
    std::int64_t size = 0;
    if (Status regular = RegularFileSize(file.get(), path, size); !regular.ok()) return regular;
    // The descriptor owns the handle from here on and closes it. Reads go
    // to the handle itself, in binary: nothing is translated.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        return zandrel::PathFailure(zandrel::FailureKind::OpenFile, "open", path, zandrel::ErrnoError(errno));
    }
    file.Release();
    file_ = zandrel::FileHandle(descriptor);
    id_ = FileIdOfDescriptor(descriptor);
    return ReadState(opened_);
}

Status SourceFile::ReadState(State& state) const {
    if (!file_.valid()) {
        return zandrel::PathFailure(zandrel::FailureKind::ReadFile, "read the size of", path_,
                                    zandrel::ErrnoError(EBADF));
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file_.get()));
    // The last write time alone can be set back; ChangeTime cannot, where
    // the file system keeps one.
    FILE_BASIC_INFO times;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) || !GetFileSizeEx(handle, &size)) {
        return SystemFailure(zandrel::FailureKind::ReadFile, "read the size of", path_, GetLastError());
    }
    state = {size.QuadPart, times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
    return Status::Ok();
}

Status SourceFile::Read(char* buffer, std::size_t capacity, std::size_t& count) {
    // The C runtime may end the process on a descriptor that is not open.
    if (!file_.valid()) {
        return zandrel::PathFailure(zandrel::FailureKind::ReadFile, "read", path_, zandrel::ErrnoError(EBADF));
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file_.get()));
    DWORD got = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(std::min(capacity, zandrel::kMaxIoChunk)), &got, nullptr)) {
        return SystemFailure(zandrel::FailureKind::ReadFile, "read", path_, GetLastError());
    }
    count = got;
    return Status::Ok();
}
