#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/file_handle.h"
#include "base/io_chunk.h"
#include "base/windows_text.h"

namespace zandrel {

// Binary mode throughout: text mode would write every 0x0A as two bytes and
// stop reading at the first 0x1A. _O_NOINHERIT keeps the file out of child
// processes, as O_CLOEXEC does elsewhere. Paths go to the wide calls: the
// narrow ones would read them in the system's code page.
FileHandle FileHandle::OpenForReading(const std::string& path) {
    const std::wstring widePath = WideFromUtf8(path);
    FileHandle file(::_wopen(widePath.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    // A folder does not open here at all; say what it is, as POSIX does.
    struct _stat64 info;
    if (!file.valid() && errno == EACCES && ::_wstat64(widePath.c_str(), &info) == 0 && (info.st_mode & _S_IFDIR)) {
        errno = EISDIR;
    }
    return file;
}

FileHandle FileHandle::CreateForWriting(const std::string& path) {
    return FileHandle(::_wopen(WideFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE));
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
    return ::_wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

namespace {

// The C runtime may end the process on a descriptor that is not open
// (its invalid-parameter handler); answer as POSIX does instead.
bool Closed(int descriptor) {
    if (descriptor >= 0) return false;
    errno = EBADF;
    return true;
}

}  // namespace

int FileHandle::WriteAll(const void* data, std::size_t size) {
    if (Closed(descriptor_)) return EBADF;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const int n = ::_write(descriptor_, bytes + written,
                               static_cast<unsigned int>(std::min(size - written, zandrel::kMaxIoChunk)));
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

bool FileHandle::SeekTo(std::uint64_t offset) {
    if (Closed(descriptor_)) return false;
    return ::_lseeki64(descriptor_, static_cast<__int64>(offset), SEEK_SET) == static_cast<__int64>(offset);
}

std::int64_t FileHandle::Read(void* buffer, std::size_t capacity) {
    if (Closed(descriptor_)) return -1;
    return ::_read(descriptor_, buffer, static_cast<unsigned int>(std::min(capacity, zandrel::kMaxIoChunk)));
}

bool FileHandle::Examine(Facts& facts) const {
    if (Closed(descriptor_)) return false;
    struct _stat64 info;
    if (::_fstat64(descriptor_, &info) != 0) return false;
    facts.regularFile = (info.st_mode & _S_IFMT) == _S_IFREG;
    facts.size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

int FileHandle::CloseDescriptor(int descriptor) { return ::_close(descriptor); }

}  // namespace zandrel
