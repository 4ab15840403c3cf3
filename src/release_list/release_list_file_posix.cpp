/*
 * Creates, renames and removes the temporary file of a list save with POSIX calls. Failures to
 * create or rename come back as a Status built from errno, while removal reports nothing.
 */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "release_list/release_list_file.h"

namespace zandrel {

namespace {

// Far more than two saves racing for one list ever need.
constexpr int kMaxTakeAttempts = 16;

}  // namespace

Status TakeListTemporary(const std::string& temporaryPath, FileHandle& file) {
    // Another save may take the name between the unlink and the next open, hence the retries. A
    // name already gone at the unlink is no failure.
    for (int attempt = 0; attempt < kMaxTakeAttempts; ++attempt) {
        // O_EXCL refuses a name that exists, even a dangling link; the umask narrows 0666.
        file = FileHandle(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                          temporaryPath);
        if (file.valid()) return Status::Ok();
        if (errno != EEXIST)
            return Failure::System(FailureKind::CreateTemporary, Action::CreateTemporary, temporaryPath,
                                   ErrnoError(errno));
        // unlink takes the name away and leaves whatever else it named alone.
        if (::unlink(temporaryPath.c_str()) != 0 && errno != ENOENT) {
            return Failure::System(FailureKind::LeftoverTemporary, Action::RemoveLeftover, temporaryPath,
                                   ErrnoError(errno));
        }
    }
    return Failure::System(FailureKind::CreateTemporary, Action::CreateTemporary, temporaryPath, ErrnoError(EEXIST));
}

Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath) {
    // rename swaps the name in one step, so a reader opens either the old list or the new one.
    if (::rename(temporaryPath.c_str(), listPath.c_str()) != 0) {
        return Failure::ReplaceList(listPath, temporaryPath, ErrnoError(errno));
    }
    return Status::Ok();
}

void RemoveListTemporary(const std::string& temporaryPath) {
    ::unlink(temporaryPath.c_str());
}

}  // namespace zandrel
