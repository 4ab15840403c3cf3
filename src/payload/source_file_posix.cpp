#include "payload/source_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace zandrel {

namespace {

Status FileFailure(zandrel::FailureKind kind, zandrel::Action action, const std::string& path, int error) {
    return zandrel::Failure::System(kind, action, path, zandrel::ErrnoError(error));
}

zandrel::FileType TypeOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return zandrel::FileType::Folder;
    if (S_ISFIFO(mode)) return zandrel::FileType::Fifo;
    if (S_ISSOCK(mode)) return zandrel::FileType::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return zandrel::FileType::Device;
    return zandrel::FileType::Something;
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, zandrel::Action::ReadSize, path, errno);
    }
    if (!S_ISREG(st.st_mode)) return zandrel::Failure::NotRegularFile(path, TypeOfMode(st.st_mode));
    size = static_cast<std::int64_t>(st.st_size);
    return Status::Ok();
}

Status CheckFolder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, zandrel::Action::Read, path, errno);
    }
    if (!S_ISDIR(st.st_mode)) return zandrel::Failure::NotFolder(path);
    return Status::Ok();
}

std::int64_t UnixSeconds(std::int64_t systemTime) {
    constexpr std::int64_t kPerSecond = 1'000'000'000;
    // Division rounds toward zero; a time before 1970 must round down too.
    return systemTime / kPerSecond - (systemTime % kPerSecond < 0 ? 1 : 0);
}

Status QueryFolderModificationTime(const std::string& path, std::int64_t& seconds) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return FileFailure(FailureKind::ReadFile, Action::Read, path, errno);
    }
    if (!S_ISDIR(st.st_mode)) return Failure::NotFolder(path);
    seconds = static_cast<std::int64_t>(st.st_mtime);
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    // Without waiting: should a FIFO have taken the file's place, opening it
    // must not wait for a writer; Opened then refuses it.
    if (Status opened = zandrel::FileHandle::OpenForReading(path, file_); !opened.ok()) return opened;
    return Opened();
}

}  // namespace zandrel
