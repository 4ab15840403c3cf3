#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_handle.h"
#include "base/io_chunk.h"

namespace zandrel {

FileHandle FileHandle::OpenForReading(const std::string& path) {
    return FileHandle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

FileHandle FileHandle::CreateForWriting(const std::string& path) {
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int FileHandle::WriteAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(descriptor_, bytes + written, std::min(size - written, zandrel::kMaxIoChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

bool FileHandle::SeekTo(std::uint64_t offset) {
    return ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::int64_t FileHandle::Read(void* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(descriptor_, buffer, std::min(capacity, zandrel::kMaxIoChunk));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool FileHandle::Examine(Facts& facts) const {
    struct stat info;
    if (::fstat(descriptor_, &info) != 0) return false;
    facts.regularFile = S_ISREG(info.st_mode);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

int FileHandle::CloseDescriptor(int descriptor) { return ::close(descriptor); }

}  // namespace zandrel
