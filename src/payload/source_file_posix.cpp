#include "payload/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"

using zandrel::Status;

namespace {

Status FileFailure(zandrel::FailureKind kind, const std::string& doing, const std::string& path, int error) {
    return zandrel::PathFailure(kind, doing, path, zandrel::ErrnoError(error));
}

Status NotRegular(const std::string& path, mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something other";
    return Status::Failure(zandrel::Quoted(path) + " is " + kind + ", not a regular file",
                           {zandrel::FailureKind::NotRegularFile, path});
}

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

SourceFile::State StateOf(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, "read the size of", path, errno);
    }
    if (!S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
    size = static_cast<std::int64_t>(st.st_size);
    return Status::Ok();
}

Status CheckFolder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileFailure(zandrel::FailureKind::ReadFile, "read", path, errno);
    if (!S_ISDIR(st.st_mode)) {
        return Status::Failure("\"" + path + "\" is not a folder", {zandrel::FailureKind::NotFolder, path});
    }
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    // O_NONBLOCK: should a FIFO have taken the file's place, opening it must
    // not wait for a writer; the check below then refuses it.
    file_ = zandrel::FileHandle(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file_.valid()) return FileFailure(zandrel::FailureKind::OpenFile, "open", path, errno);
    struct stat st;
    if (fstat(file_.get(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, "read the size of", path, errno);
    }
    if (!S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
    opened_ = StateOf(st);
    id_ = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return Status::Ok();
}

Status SourceFile::ReadState(State& state) const {
    struct stat st;
    if (fstat(file_.get(), &st) != 0) return FileFailure(zandrel::FailureKind::ReadFile, "read the size of", path_, errno);
    state = StateOf(st);
    return Status::Ok();
}

Status SourceFile::Read(char* buffer, std::size_t capacity, std::size_t& count) {
    for (;;) {
        const ssize_t got = read(file_.get(), buffer, capacity);
        if (got >= 0) {
            count = static_cast<std::size_t>(got);
            return Status::Ok();
        }
        if (errno != EINTR) return FileFailure(zandrel::FailureKind::ReadFile, "read", path_, errno);
    }
}
