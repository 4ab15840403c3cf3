#include "generate/image_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "base/text.h"

using zandrel::Status;

namespace {

using zandrel::ErrnoError;
using zandrel::FailureKind;
using zandrel::Quoted;

constexpr char kTemporarySuffix[] = "tmp~";
// As many links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;
// A rival run may rename the file away between our open and our lock; so
// many tries are far more than any real contention needs.
constexpr int kMaxTakeAttempts = 16;

Status Failure(FailureKind kind, const std::string& doing, const std::string& path, int error) {
    return zandrel::PathFailure(kind, doing, path, ErrnoError(error));
}

// The file the image path names once its links are followed; a dangling
// link gives the path of the file it would create.
Status FollowLinks(const std::string& imagePath, std::string& target) {
    target = imagePath;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return Status::Ok();  // nothing there, or the file itself; later steps say what is wrong
        }
        if (hops == kMaxLinkHops) {
            return Failure(FailureKind::OpenImage, "follow the links of the image path", imagePath, ELOOP);
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0) return Failure(FailureKind::OpenImage, "read the link", target, errno);
        if (static_cast<std::size_t>(length) == sizeof link) {
            return Failure(FailureKind::OpenImage, "read the link", target, ENAMETOOLONG);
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

// Opens the temporary file and locks it. The lock, not the name, says
// whose it is: a file found unlocked is a leftover of a run that ended
// without cleaning up, and it is emptied. Anything else standing there
// (a link, a FIFO) is removed, never written through.
Status TakeTemporary(const std::string& imagePath, const std::string& path, zandrel::FileHandle& file) {
    for (int attempt = 0; attempt < kMaxTakeAttempts; ++attempt) {
        file = zandrel::FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
        if (!file.valid()) {
            const int error = errno;
            struct stat info;
            if ((error == ELOOP || error == ENXIO) && ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                    return Failure(FailureKind::CreateTemporary, "remove what stands at the temporary path", path,
                                   errno);
                }
                continue;
            }
            return Failure(FailureKind::CreateTemporary, "create the temporary file", path, error);
        }
        struct stat held;
        if (::fstat(file.get(), &held) != 0) {
            return Failure(FailureKind::CreateTemporary, "examine the temporary file", path, errno);
        }
        if (!S_ISREG(held.st_mode)) {
            file = zandrel::FileHandle();
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                return Failure(FailureKind::CreateTemporary, "remove what stands at the temporary path", path, errno);
            }
            continue;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            file = zandrel::FileHandle();
            if (error == EWOULDBLOCK) {
                return Status::Failure("another run is writing the image " + Quoted(imagePath) +
                                           ": its temporary file " + Quoted(path) + " is in use",
                                       {FailureKind::ImageBusy, imagePath});
            }
            return Failure(FailureKind::CreateTemporary, "lock the temporary file", path, error);
        }
        // The run that held the lock may have renamed this file into place
        // just before letting go: then it is an image now, not ours to empty.
        struct stat named;
        if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
            file = zandrel::FileHandle();
            continue;
        }
        if (::ftruncate(file.get(), 0) != 0) {
            return Failure(FailureKind::CreateTemporary, "empty the temporary file", path, errno);
        }
        return Status::Ok();
    }
    return Status::Failure("cannot take the temporary file " + Quoted(path) + ": it keeps being replaced",
                           {FailureKind::ImageBusy, imagePath});
}

// An existing image must be a regular file that opens for writing: it is
// replaced, not written, but a file the operator cannot write is not ours
// to replace. Nothing at the path is fine: the rename creates it.
Status CheckTarget(const std::string& target, bool& existed, struct stat& info) {
    existed = false;
    if (::lstat(target.c_str(), &info) != 0 && errno == ENOENT) return Status::Ok();
    // O_NONBLOCK: a FIFO at the image path must fail here, not wait for a reader.
    const zandrel::FileHandle file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        const zandrel::SystemError error = ErrnoError(errno);
        return Status::Failure("cannot open the image file " + Quoted(target) + " for writing: " + error.text,
                               {FailureKind::OpenImage, target, error});
    }
    if (::fstat(file.get(), &info) != 0) {
        return Failure(FailureKind::OpenImage, "examine the image file", target, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Status::Failure("the image path " + Quoted(target) + " names something that is not a file",
                               {FailureKind::ImageNotFile, target});
    }
    existed = true;
    return Status::Ok();
}

}  // namespace

ImageOutput::~ImageOutput() { static_cast<void>(Abandon()); }

std::optional<FileId> ImageOutput::temporaryId() const {
    return file_.valid() ? FileIdOfDescriptor(file_.get()) : std::nullopt;
}

Status ImageOutput::Begin(const std::string& imagePath) {
    if (Status followed = FollowLinks(imagePath, targetPath_); !followed.ok()) return followed;
    temporaryPath_ = targetPath_ + kTemporarySuffix;
    if (Status taken = TakeTemporary(imagePath, temporaryPath_, file_); !taken.ok()) {
        static_cast<void>(Abandon());
        return taken;
    }
    if (observer_ != nullptr) observer_->Owned(temporaryPath_);

    struct stat info;
    if (Status checked = CheckTarget(targetPath_, existed_, info); !checked.ok()) return checked;
    if (existed_) {
        permissions_ = info.st_mode & 07777;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    }
    return Status::Ok();
}

Status ImageOutput::WriteImage(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(file_.get(), 0) != 0) return Failure(FailureKind::WriteImage, "empty", temporaryPath_, errno);
    if (::lseek(file_.get(), 0, SEEK_SET) != 0) {
        return Failure(FailureKind::WriteImage, "rewind", temporaryPath_, errno);
    }
    if (existed_) {
        // Owner first: changing it may clear the set-id bits that chmod then restores.
        // Only root may give a file away; a group of one's own is allowed too.
        if (::fchown(file_.get(), owner_, group_) != 0 && ::fchown(file_.get(), static_cast<uid_t>(-1), group_) != 0 &&
            errno != EPERM) {
            return Failure(FailureKind::WriteImage, "set the owner of", temporaryPath_, errno);
        }
        if (::fchmod(file_.get(), permissions_) != 0) {
            return Failure(FailureKind::WriteImage, "set the permissions of", temporaryPath_, errno);
        }
    }
    if (const int error = file_.WriteAll(data, size); error != 0) {
        return Failure(FailureKind::WriteImage, "write the image into", temporaryPath_, error);
    }
    // Delayed allocation can turn a full disk into an error only here.
    if (::fsync(file_.get()) != 0) return Failure(FailureKind::WriteImage, "write to the disk", temporaryPath_, errno);
    return Status::Ok();
}

Status ImageOutput::Commit() {
    if (observer_ != nullptr) observer_->Released();
    if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        const zandrel::SystemError error = ErrnoError(errno);
        return Status::Failure(
            "cannot move " + Quoted(temporaryPath_) + " to " + Quoted(targetPath_) + ": " + error.text,
            {FailureKind::ReplaceImage, targetPath_, error});
    }
    // Only now may another run take the name: it finds no file, or a new one.
    const Status closed = file_.Close(targetPath_);
    // The image is complete and in place now; should the folder not sync
    // (some file systems refuse it), the rename stands all the same.
    std::filesystem::path folder = std::filesystem::path(targetPath_).parent_path();
    if (folder.empty()) folder = ".";
    const zandrel::FileHandle directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) static_cast<void>(::fsync(directory.get()));
    return closed;
}

Status ImageOutput::Abandon() {
    if (!file_.valid()) return Status::Ok();
    if (observer_ != nullptr) observer_->Released();
    // Still locked, so the name is still ours to remove.
    Status status = Status::Ok();
    if (::unlink(temporaryPath_.c_str()) != 0 && errno != ENOENT) {
        status = Failure(FailureKind::RemoveTemporary, "remove the temporary file", temporaryPath_, errno);
    }
    file_ = zandrel::FileHandle();
    return status;
}
