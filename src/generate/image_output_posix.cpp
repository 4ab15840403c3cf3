#include "generate/image_output.h"
#include "generate/image_output_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace zandrel {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;

Status SystemFailure(FailureKind kind, Action action, const std::string& path, int error) {
    return Failure::System(kind, action, path, ErrnoError(error));
}

bool Names(const std::string& path, const struct stat& held) {
    struct stat named;
    return ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

Status BusyFailure(const std::string& imagePath, const std::string& path) {
    return Failure::ImageBusy(Action::LockTemporary, imagePath, path);
}

Status LeftoverFailure(Action action, const std::string& path, int error) {
    return SystemFailure(FailureKind::LeftoverTemporary, action, path, error);
}

// Removes what an earlier run left at the temporary path, unless a live run
// holds it. Only the name goes: the file may be a hard link to the image or
// to any other file, or another user's, so it is never written. Ok means
// the path is worth another try.
Status RemoveLeftover(const std::string& imagePath, const std::string& path) {
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) return Status::Ok();
        return LeftoverFailure(Action::ExamineLeftover, path, errno);
    }
    if (S_ISDIR(named.st_mode))
        return SystemFailure(FailureKind::CreateTemporary, Action::CreateTemporary, path, EISDIR);
    // Held until the name is gone: a run that opened the file meanwhile
    // finds, once it has the lock, that the path no longer names it.
    FileHandle leftover;
    if (S_ISREG(named.st_mode)) {
        // O_NONBLOCK: should a FIFO have taken its place, the open must not wait for a writer.
        // Opened for writing where allowed, though never written: NFS grants
        // an exclusive lock only on such a file.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        leftover = FileHandle(::open(path.c_str(), O_RDWR | kFlags));
        if (!leftover.valid() && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
            leftover = FileHandle(::open(path.c_str(), O_RDONLY | kFlags));
        }
        if (!leftover.valid()) {
            if (errno == ENOENT || errno == ELOOP) return Status::Ok();  // replaced meanwhile
            return LeftoverFailure(Action::OpenLeftover, path, errno);
        }
        struct stat held;
        if (::fstat(leftover.get(), &held) != 0) return LeftoverFailure(Action::ExamineLeftover, path, errno);
        if (!S_ISREG(held.st_mode)) return Status::Ok();
        if (::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return BusyFailure(imagePath, path);
            return LeftoverFailure(Action::LockLeftover, path, errno);
        }
        if (!Names(path, held)) return Status::Ok();
    }
    // A link, a FIFO, a socket or a device is removed without being opened.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return LeftoverFailure(Action::RemoveLeftover, path, errno);
    return Status::Ok();
}

// An existing image must be a regular file that opens for writing: it is
// replaced, not written, but a file the operator cannot write is not ours
// to replace. Nothing at the path is fine: the rename creates it.
Status CheckTarget(const std::string& target, bool& existed, struct stat& info) {
    existed = false;
    if (::lstat(target.c_str(), &info) != 0 && errno == ENOENT) return Status::Ok();
    // O_NONBLOCK: a FIFO at the image path must fail here, not wait for a reader.
    const FileHandle file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        return SystemFailure(FailureKind::OpenImage, Action::OpenImageForWriting, target, errno);
    }
    if (::fstat(file.get(), &info) != 0) {
        return SystemFailure(FailureKind::OpenImage, Action::ExamineImage, target, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure::ImageNotFile(target);
    }
    existed = true;
    return Status::Ok();
}

}  // namespace

// The file the image path names once its links are followed; a dangling
// link gives the path of the file it would create.
Status FollowImageLinks(const std::string& imagePath, std::string& target) {
    target = imagePath;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return Status::Ok();  // nothing there, or the file itself; later steps say what is wrong
        }
        if (hops == kMaxLinkHops) {
            return SystemFailure(FailureKind::OpenImage, Action::FollowImageLinks, imagePath, ELOOP);
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0) return SystemFailure(FailureKind::OpenImage, Action::ReadLink, target, errno);
        if (static_cast<std::size_t>(length) == sizeof link) {
            return SystemFailure(FailureKind::OpenImage, Action::ReadLink, target, ENAMETOOLONG);
        }
        const std::string next(link, static_cast<std::size_t>(length));
        if (next.front() == '/') {
            target = next;
        } else {
            const std::size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
    }
}

// Creates the temporary file and locks it. The lock, not the name, says
// whose a file is: a run holds its own locked from creation to rename, so
// one found unlocked was left by a run that ended without cleaning up. The
// run writes only a file it created itself, owned by whoever runs it.
Status TakeTemporaryFile(const std::string& imagePath, const std::string& path, FileHandle& file) {
    for (int attempt = 0; attempt < ImageOutput::kMaxTakeAttempts; ++attempt) {
        file = FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666), path);
        if (!file.valid()) {
            if (errno != EEXIST)
                return SystemFailure(FailureKind::CreateTemporary, Action::CreateTemporary, path, errno);
            if (Status removed = RemoveLeftover(imagePath, path); !removed.ok()) return removed;
            continue;
        }
        struct stat held;
        if (::fstat(file.get(), &held) != 0) {
            const int error = errno;
            file = FileHandle();
            return SystemFailure(FailureKind::CreateTemporary, Action::ExamineTemporary, path, error);
        }
        // Another run may have taken the new file for a leftover before it
        // was locked; that run removes it, and this one tries again.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            file = FileHandle();
            if (error == EWOULDBLOCK) continue;
            if (Names(path, held)) static_cast<void>(::unlink(path.c_str()));
            return SystemFailure(FailureKind::CreateTemporary, Action::LockTemporary, path, error);
        }
        if (Names(path, held)) return Status::Ok();
        file = FileHandle();
    }
    return Failure::ImageBusy(Action::CreateTemporary, imagePath, path);
}

Status ImageOutput::ExamineTarget() {
    struct stat info;
    if (Status checked = CheckTarget(targetPath_, existed_, info); !checked.ok()) return checked;
    if (existed_) {
        imageId_ = FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
        permissions_ = info.st_mode & 07777;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    }
    return Status::Ok();
}

void ImageOutput::Written(std::uint64_t length) {
#ifdef __linux__
    // Large steps: each call costs a system call and queues the pages at once.
    constexpr std::uint64_t kWritebackStep = 8 << 20;
    if (length - writebackStarted_ < kWritebackStep) return;
    // SYNC_FILE_RANGE_WRITE starts the writeback without waiting for it.
    static_cast<void>(::sync_file_range(file_.get(), static_cast<off_t>(writebackStarted_),
                                        static_cast<off_t>(length - writebackStarted_), SYNC_FILE_RANGE_WRITE));
    writebackStarted_ = length;
#else
    static_cast<void>(length);
#endif
}

Status ImageOutput::Seal() {
    if (existed_) {
        // Owner first: changing it may clear the set-id bits that chmod then restores.
        // Only root may give a file away; a group of one's own is allowed too.
        if (::fchown(file_.get(), owner_, group_) != 0 && ::fchown(file_.get(), static_cast<uid_t>(-1), group_) != 0 &&
            errno != EPERM) {
            return SystemFailure(FailureKind::WriteImage, Action::SetOwner, temporaryPath_, errno);
        }
        if (::fchmod(file_.get(), permissions_) != 0) {
            return SystemFailure(FailureKind::WriteImage, Action::SetPermissions, temporaryPath_, errno);
        }
    }
    // Delayed allocation can turn a full disk into an error only here.
    if (::fsync(file_.get()) != 0)
        return SystemFailure(FailureKind::WriteImage, Action::WriteToDisk, temporaryPath_, errno);
    return Status::Ok();
}

Status ImageOutput::Commit() {
    if (observer_ != nullptr) observer_->Released();
    if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        return Failure::ReplaceImage(targetPath_, temporaryPath_, ErrnoError(errno));
    }
    // Only now may another run take the name: it finds no file, or a new one.
    const Status closed = file_.Close(targetPath_);
    // The image is complete and in place now; should the folder not sync
    // (some file systems refuse it), the rename stands all the same.
    std::filesystem::path folder = std::filesystem::path(targetPath_).parent_path();
    if (folder.empty()) folder = ".";
    const FileHandle directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) static_cast<void>(::fsync(directory.get()));
    return closed;
}

Status ImageOutput::Abandon() {
    if (!file_.valid()) return Status::Ok();
    if (observer_ != nullptr) observer_->Released();
    // Still locked, so the name is still ours to remove.
    Status status = Status::Ok();
    if (::unlink(temporaryPath_.c_str()) != 0 && errno != ENOENT) {
        status = SystemFailure(FailureKind::RemoveTemporary, Action::RemoveTemporary, temporaryPath_, errno);
    }
    file_ = FileHandle();
    return status;
}

}  // namespace zandrel
