/*
 * Implements the file operations with POSIX calls and turns their errno values into Status
 * results. Reads and writes are capped at kMaxIoChunk per call and repeated when a signal
 * interrupts them. WriteAllTo loops until everything is written, while Read returns after one
 * successful call, so its callers must loop to fill a buffer.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_handle.h"
#include "base/io_chunk.h"

namespace zandrel {

Status FileHandle::OpenForReading(const std::string& path, FileHandle& file) {
    file = FileHandle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), path);
    if (file.valid()) return Status::Ok();
    if (errno == EISDIR) return Failure::NotRegularFile(path);
    return file.Failed(FailureKind::OpenFile, Action::Open, errno);
}

Status FileHandle::CreateForWriting(const std::string& path, FailureKind kind, Action action, FileHandle& file) {
    // The process's umask takes bits away from 0666; an existing file keeps its mode.
    file = FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), path);
    if (!file.valid()) return file.Failed(kind, action, errno);
    return Status::Ok();
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

Status WriteAllTo(int descriptor, const std::string& path, const void* data, std::size_t size, FailureKind kind,
                  Action action) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        // write may accept only part of the data, so the next round starts after the bytes already
        // taken.
        const ssize_t n = ::write(descriptor, bytes + written, std::min(size - written, kMaxIoChunk));
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno and would repeat forever, so it is reported as a full disk.
        if (n <= 0) return Failure::System(kind, action, path, ErrnoError(n < 0 ? errno : ENOSPC));
        written += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status FileHandle::SeekTo(std::uint64_t offset, FailureKind kind, Action action) {
    // Cleared so that a wrong position without a system error does not report an old errno.
    errno = 0;
    if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)) return Status::Ok();
    return Failed(kind, action, errno);
}

Status FileHandle::Read(void* buffer, std::size_t capacity, std::size_t& count) {
    for (;;) {
        const ssize_t n = ::read(descriptor_, buffer, std::min(capacity, kMaxIoChunk));
        if (n >= 0) {
            // May be less than the capacity before the end of the file; only 0 marks the end,
            // given a capacity above 0.
            count = static_cast<std::size_t>(n);
            return Status::Ok();
        }
        if (errno != EINTR) return Failed(FailureKind::ReadFile, Action::Read, errno);
    }
}

namespace {

std::int64_t Nanoseconds(const timespec& time) {
    // Widened to 64 bits before multiplying; 1.5 seconds gives 1500000000.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileType TypeOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FileType::Folder;
    if (S_ISFIFO(mode)) return FileType::Fifo;
    if (S_ISSOCK(mode)) return FileType::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileType::Device;
    // Regular files end up here too, so test regularFile before relying on the type.
    return FileType::Something;
}

}  // namespace

Status FileHandle::Examine(Facts& facts, Action action) const {
    struct stat info;
    if (::fstat(descriptor_, &info) != 0) return Failed(FailureKind::ReadFile, action, errno);
    facts.regularFile = S_ISREG(info.st_mode);
    facts.type = TypeOfMode(info.st_mode);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.modified = Nanoseconds(info.st_mtim);
    facts.changed = Nanoseconds(info.st_ctim);
    return Status::Ok();
}

int FileHandle::CloseDescriptor(int descriptor) {
    return ::close(descriptor);
}

}  // namespace zandrel
