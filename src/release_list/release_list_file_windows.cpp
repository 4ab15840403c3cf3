/*
 * Creates, moves and removes the temporary file of a list save on Windows. Opening goes through
 * the C runtime and reports errno, whereas deleting and moving are system calls that report
 * GetLastError, so each failure is built from its own source.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/windows_error.h"
#include "base/windows_text.h"
#include "release_list/release_list_file.h"

namespace zandrel {

namespace {

// Far more than two saves racing for one list ever need.
constexpr int kMaxTakeAttempts = 16;

}  // namespace

Status TakeListTemporary(const std::string& temporaryPath, FileHandle& file) {
    const std::wstring wide = WideFromUtf8(temporaryPath);
    for (int attempt = 0; attempt < kMaxTakeAttempts; ++attempt) {
        // _O_EXCL fails on a name that exists, which leads to the delete and another try.
        // _O_BINARY keeps each newline a single byte, as it was formatted.
        file = FileHandle(
            ::_wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE),
            temporaryPath);
        if (file.valid()) return Status::Ok();
        if (errno != EEXIST)
            return Failure::System(FailureKind::CreateTemporary, Action::CreateTemporary, temporaryPath,
                                   ErrnoError(errno));
        // DeleteFileW takes the name away and leaves another name of the file alone.
        if (!DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            return Failure::System(FailureKind::LeftoverTemporary, Action::RemoveLeftover, temporaryPath,
                                   WindowsError(GetLastError()));
        }
    }
    return Failure::System(FailureKind::CreateTemporary, Action::CreateTemporary, temporaryPath, ErrnoError(EEXIST));
}

Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath) {
    // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever a list is already there.
    // MOVEFILE_WRITE_THROUGH holds the return until the move has reached the disk.
    if (!MoveFileExW(WideFromUtf8(temporaryPath).c_str(), WideFromUtf8(listPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Failure::ReplaceList(listPath, temporaryPath, WindowsError(GetLastError()));
    }
    return Status::Ok();
}

// The result is ignored: WriteReleaseList calls this after a failure and returns that one.
void RemoveListTemporary(const std::string& temporaryPath) {
    DeleteFileW(WideFromUtf8(temporaryPath).c_str());
}

}  // namespace zandrel
