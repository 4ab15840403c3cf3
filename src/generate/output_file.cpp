/*
 * Checks, writes and moves output files through POSIX calls, returning failures as a Status that
 * names the path and the system's reason. CheckImageTarget records what stands at the image path
 * in an ImageTarget, and WriteWholeFile takes that record to give the new file the old
 * permissions. ReplaceFile then renames the finished file into place, so the check must come
 * before the write and the write before the rename.
 */
#include "generate/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Largest count handed to one write(); Linux moves at most about 2 GiB per call.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ErrnoText(int error) { return std::strerror(error); }

// Sole owner of a file descriptor, closed on every early return; a negative number means there is
// nothing to close.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Two copies would close the same number twice, and the second close could hit a file opened
    // in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now and reports the result, which a destructor would lose.
    int Close() {
        const int fd = fd_;
        // Cleared first so that the destructor does not close the number again, even when close()
        // reports an error.
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

Status CheckExisting(const std::string& imagePath, ImageTarget& target) {
    // O_NONBLOCK: a FIFO at the image path must fail here, not wait for a reader.
    Descriptor file(::open(imagePath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        return Status::Failure("cannot open the image file " + Quoted(imagePath) + " for writing: " +
                               ErrnoText(errno));
    }
    struct stat info;
    if (::fstat(file.get(), &info) != 0) {
        return Status::Failure("cannot examine the image file " + Quoted(imagePath) + ": " + ErrnoText(errno));
    }
    // A device such as /dev/null opens for writing without complaint, so the type is checked too,
    // on the descriptor already open.
    if (!S_ISREG(info.st_mode)) {
        return Status::Failure("the image path " + Quoted(imagePath) + " names something that is not a file");
    }
    target.existed = true;
    // Drops the file type and the set-id and sticky bits: 0100644 becomes 0644.
    target.permissions = info.st_mode & 0777;
    return Status::Ok();
}

}  // namespace

Status CheckImageTarget(const std::string& imagePath, ImageTarget& target) {
    target = ImageTarget{};
    struct stat info;
    // lstat() does not follow links, so a dangling link counts as present and fails in
    // CheckExisting, where open() lacks O_CREAT. Errors other than ENOENT go there as well.
    if (::lstat(imagePath.c_str(), &info) == 0 || errno != ENOENT) {
        return CheckExisting(imagePath, target);
    }
    // With O_EXCL a file that appeared since lstat() makes this fail, instead of being taken for
    // the probe and unlinked below.
    Descriptor probe(::open(imagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!probe.valid()) {
        return Status::Failure("cannot create the image file " + Quoted(imagePath) + ": " + ErrnoText(errno));
    }
    probe.Close();
    if (::unlink(imagePath.c_str()) != 0) {
        return Status::Failure("cannot remove the trial file at the image path " + Quoted(imagePath) + ": " +
                               ErrnoText(errno));
    }
    return Status::Ok();
}

Status RemoveFileIfPresent(const std::string& path, const std::string& what) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return Status::Failure("cannot remove the " + what + " " + Quoted(path) + ": " + ErrnoText(errno));
    }
    return Status::Ok();
}

Status WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                      const ImageTarget& target) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return Status::Failure("cannot open " + Quoted(path) + " for writing: " + ErrnoText(errno));
    }
    // The mode given to open() is cut by the umask and ignored for a file already there; fchmod()
    // sets the bits exactly.
    if (target.existed && ::fchmod(file.get(), target.permissions) != 0) {
        return Status::Failure("cannot set the permissions of " + Quoted(path) + ": " + ErrnoText(errno));
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(file.get(), data + written, std::min(size - written, kMaxWriteChunk));
        // Interrupted before any byte moved, so the same offset is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop would never end.
        if (n <= 0) {
            const std::string reason = n < 0 ? ErrnoText(errno) : "nothing more was taken";
            return Status::Failure("cannot write " + Quoted(path) + ": " + std::to_string(written) + " of " +
                                   std::to_string(size) + " bytes written: " + reason);
        }
        written += static_cast<std::size_t>(n);
    }
    // Delayed allocation can turn a full disk into an error only here.
    if (::fsync(file.get()) != 0) {
        return Status::Failure("cannot write " + Quoted(path) + " to the disk: " + ErrnoText(errno));
    }
    if (file.Close() != 0) {
        return Status::Failure("cannot close " + Quoted(path) + ": " + ErrnoText(errno));
    }
    return Status::Ok();
}

Status ReplaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return Status::Failure("cannot move " + Quoted(from) + " to " + Quoted(to) + ": " + ErrnoText(errno));
    }
    // The image is complete and in place now; should the folder not sync
    // (some file systems refuse it), the rename stands all the same, so this
    // is no failure of the run.
    std::filesystem::path folder = std::filesystem::path(to).parent_path();
    // A bare name such as "image.bin" has an empty parent path, which open() would reject.
    if (folder.empty()) {
        folder = ".";
    }
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        static_cast<void>(::fsync(directory.get()));
    }
    return Status::Ok();
}
