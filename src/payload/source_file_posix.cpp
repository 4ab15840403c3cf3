/*
 * Reads the size of regular files, checks folders and opens source files on POSIX systems. Both
 * queries go by stat, so a symbolic link counts as what it leads to and nothing is opened.
 * SourceFile::Open opens first and leaves the refusal to Opened, as the path may name something
 * else by then.
 */
#include "payload/source_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace zandrel {

namespace {

Status FileFailure(FailureKind kind, Action action, const std::string& path, int error) {
    return Failure::System(kind, action, path, ErrnoError(error));
}

// Asked only after S_ISREG has said no, so Something stands for the remaining kinds.
FileType TypeOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FileType::Folder;
    if (S_ISFIFO(mode)) return FileType::Fifo;
    if (S_ISSOCK(mode)) return FileType::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileType::Device;
    return FileType::Something;
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(FailureKind::ReadFile, Action::ReadSize, path, errno);
    }
    if (!S_ISREG(st.st_mode)) return Failure::NotRegularFile(path, TypeOfMode(st.st_mode));
    // Written on success only: after a failure the caller's size is unchanged.
    size = static_cast<std::int64_t>(st.st_size);
    return Status::Ok();
}

Status CheckFolder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(FailureKind::ReadFile, Action::Read, path, errno);
    }
    if (!S_ISDIR(st.st_mode)) return Failure::NotFolder(path);
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    // Without waiting: should a FIFO have taken the file's place, opening it
    // must not wait for a writer; Opened then refuses it.
    if (Status opened = FileHandle::OpenForReading(path, file_); !opened.ok()) return opened;
    return Opened();
}

}  // namespace zandrel
