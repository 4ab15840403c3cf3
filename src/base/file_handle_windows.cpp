#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/file_handle.h"
#include "base/io_chunk.h"
#include "base/windows_error.h"
#include "base/windows_text.h"

namespace zandrel {

// Binary mode throughout: text mode would write every 0x0A as two bytes and
// stop reading at the first 0x1A. _O_NOINHERIT keeps the file out of child
// processes, as O_CLOEXEC does elsewhere. Paths go to the wide calls: the
// narrow ones would read them in the system's code page.
Status FileHandle::OpenForReading(const std::string& path, FileHandle& file) {
    const std::wstring widePath = WideFromUtf8(path);
    file = FileHandle(::_wopen(widePath.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT), path);
    if (file.valid()) return Status::Ok();
    const int error = errno;
    // A folder does not open here at all; say what it is, as POSIX does.
    struct _stat64 info;
    if (error == EACCES && ::_wstat64(widePath.c_str(), &info) == 0 && (info.st_mode & _S_IFDIR)) {
        return Failure::NotRegularFile(path);
    }
    return file.Failed(FailureKind::OpenFile, Action::Open, error);
}

Status FileHandle::CreateForWriting(const std::string& path, FailureKind kind, Action action, FileHandle& file) {
    file = FileHandle(::_wopen(WideFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE),
                      path);
    if (!file.valid()) return file.Failed(kind, action, errno);
    return Status::Ok();
}

Status FileHandle::Adopt(WindowsHandle& handle, int flags, const std::string& path, FailureKind kind, Action action,
                         FileHandle& file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags | _O_BINARY);
    if (descriptor < 0) return Failure::System(kind, action, path, ErrnoError(errno));
    static_cast<void>(handle.Release());  // the descriptor closes it now
    file = FileHandle(descriptor, path);
    return Status::Ok();
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
    return ::_wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

namespace {

HANDLE NativeHandle(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

FileType TypeOfHandle(HANDLE handle, DWORD attributes) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Folder : FileType::Something;
        case FILE_TYPE_PIPE:
            return FileType::Pipe;
        case FILE_TYPE_CHAR:
            return FileType::Device;
        default:
            return FileType::Something;
    }
}

}  // namespace

// The C runtime may end the process on a descriptor that is not open (its
// invalid-parameter handler), so each call answers EBADF first, as POSIX does.

Status WriteAllTo(int descriptor, const std::string& path, const void* data, std::size_t size, FailureKind kind,
                  Action action) {
    if (descriptor < 0) return Failure::System(kind, action, path, ErrnoError(EBADF));
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const int n =
            ::_write(descriptor, bytes + written, static_cast<unsigned int>(std::min(size - written, kMaxIoChunk)));
        if (n <= 0) return Failure::System(kind, action, path, ErrnoError(n < 0 ? errno : ENOSPC));
        written += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status FileHandle::SeekTo(std::uint64_t offset, FailureKind kind, Action action) {
    if (!valid()) return Failed(kind, action, EBADF);
    errno = 0;
    if (::_lseeki64(descriptor_, static_cast<__int64>(offset), SEEK_SET) == static_cast<__int64>(offset)) {
        return Status::Ok();
    }
    return Failed(kind, action, errno);
}

// Reads go to the system's handle itself, so that a failure keeps the
// system's own words (a lock violation, not a bare "Permission denied").
Status FileHandle::Read(void* buffer, std::size_t capacity, std::size_t& count) {
    if (!valid()) return Failed(FailureKind::ReadFile, Action::Read, EBADF);
    DWORD got = 0;
    if (!ReadFile(NativeHandle(descriptor_), buffer, static_cast<DWORD>(std::min(capacity, kMaxIoChunk)), &got,
                  nullptr)) {
        const DWORD error = GetLastError();
        // The end of a pipe is the end of what there is to read.
        if (error == ERROR_BROKEN_PIPE) {
            count = 0;
            return Status::Ok();
        }
        return Failure::System(FailureKind::ReadFile, Action::Read, path_, WindowsError(error));
    }
    count = got;
    return Status::Ok();
}

// The last write time alone can be set back; ChangeTime cannot, where the
// file system keeps one.
Status FileHandle::Examine(Facts& facts, Action action) const {
    if (!valid()) return Failed(FailureKind::ReadFile, action, EBADF);
    const HANDLE handle = NativeHandle(descriptor_);
    facts = Facts();
    // A pipe or a device answers no questions about times; it is no file either.
    facts.type = TypeOfHandle(handle, 0);
    if (facts.type != FileType::Something) return Status::Ok();
    FILE_BASIC_INFO times;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) || !GetFileSizeEx(handle, &size)) {
        return Failure::System(FailureKind::ReadFile, action, path_, WindowsError(GetLastError()));
    }
    facts.type = TypeOfHandle(handle, times.FileAttributes);
    facts.regularFile = GetFileType(handle) == FILE_TYPE_DISK && (times.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    facts.size = static_cast<std::uint64_t>(size.QuadPart);
    facts.modified = times.LastWriteTime.QuadPart;
    facts.changed = times.ChangeTime.QuadPart;
    return Status::Ok();
}

int FileHandle::CloseDescriptor(int descriptor) {
    return ::_close(descriptor);
}

}  // namespace zandrel
