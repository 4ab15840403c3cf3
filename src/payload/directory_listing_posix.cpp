#include "payload/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace zandrel {

namespace {

Status ListingFailure(const std::string& folderPath, int error) {
    return Failure::System(FailureKind::ListFolder, Action::ListFolder, folderPath, ErrnoError(error));
}

ListedKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return ListedKind::File;
    if (S_ISDIR(mode)) return ListedKind::Folder;
    return ListedKind::Skipped;
}

}  // namespace

struct DirectoryListing::Handle {
    DIR* dir = nullptr;
    ~Handle() {
        if (dir != nullptr) closedir(dir);
    }
};

DirectoryListing::DirectoryListing() = default;
DirectoryListing::~DirectoryListing() = default;

Status DirectoryListing::Open(const std::string& folderPath) {
    handle_ = std::make_unique<Handle>();
    folderPath_ = folderPath;
    handle_->dir = opendir(folderPath.c_str());
    if (handle_->dir == nullptr) return ListingFailure(folderPath, errno);
    struct stat st;
    if (fstat(dirfd(handle_->dir), &st) != 0) return ListingFailure(folderPath, errno);
    id_ = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return Status::Ok();
}

Status DirectoryListing::NextListed(ListedEntry& entry, bool& done) {
    for (;;) {
        errno = 0;
        const dirent* found = readdir(handle_->dir);
        if (found == nullptr) {
            // readdir gives null both at the end and on an error; only errno tells them apart.
            if (errno != 0) return ListingFailure(folderPath_, errno);
            done = true;
            return Status::Ok();
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;

        entry.name = found->d_name;
        entry.inode = static_cast<std::uint64_t>(found->d_ino);
        switch (found->d_type) {
            case DT_REG:
                entry.kind = ListedKind::File;
                break;
            case DT_DIR:
                entry.kind = ListedKind::Folder;
                break;
            case DT_LNK:
            case DT_UNKNOWN: {
                // A link counts as its target. One that cannot be followed stays a
                // file: the archive writer then fails on it, naming it.
                struct stat st;
                const bool followed = fstatat(dirfd(handle_->dir), found->d_name, &st, 0) == 0;
                entry.kind = followed ? KindOfMode(st.st_mode) : ListedKind::File;
                entry.inode = followed ? static_cast<std::uint64_t>(st.st_ino) : 0;
                break;
            }
            default:
                // FIFO, socket, device: reading one would hang or never end.
                entry.kind = ListedKind::Skipped;
                break;
        }
        done = false;
        return Status::Ok();
    }
}

}  // namespace zandrel
