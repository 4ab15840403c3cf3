#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <winioctl.h>

#include <vector>

#include "base/windows_error.h"
#include "base/windows_handle.h"
#include "base/windows_text.h"
#include "generate/image_output.h"
#include "generate/image_output_system.h"
#include "generate/symbolic_link_windows.h"

namespace zandrel {

namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinkHops = 63;
// The lock covers one byte far past any image: Windows locks are mandatory,
// so a lock on the data would stop the image writer from reading it back.
constexpr DWORD kLockOffsetHigh = 0x80000000u;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Status SystemFailure(FailureKind kind, Action action, const std::string& path, DWORD error) {
    return Failure::System(kind, action, path, WindowsError(error));
}

// Opens what `path` names for no access at all, which no other program's
// hold refuses; FILE_FLAG_BACKUP_SEMANTICS lets folders open too.
HANDLE OpenForQuestions(const std::wstring& path, DWORD flags = 0) {
    return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether `path` still names the file open on `handle`.
bool StillNamed(HANDLE handle, const std::wstring& path) {
    const WindowsHandle named(OpenForQuestions(path));
    return named.valid() && SameFile(handle, named.get());
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The path of the file open on `handle` as the system names it once every
// link on the way is followed, without the \\?\ prefix; empty on failure.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length);  // too small: the length asked for counts the terminator
    }
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Where `path` puts a file: its folder's own final path and its name, to
// hold against where the file it opens really is. They differ when the name
// is a link (Wine shows a Unix link only so, with no reparse point), also
// when it is a short 8.3 name, which then gives the same file under its
// long name. Empty where the system cannot say.
std::wstring NamedPlace(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    const std::size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == full.size()) return {};
    const WindowsHandle folder(OpenForQuestions(full.substr(0, slash + 1)));
    std::wstring named = folder.valid() ? FinalPath(folder.get()) : std::wstring();
    if (named.empty()) return {};
    if (named.back() != L'\\') named.push_back(L'\\');
    return named + full.substr(slash + 1);
}

// The file a symbolic link names, read from the link itself: its target
// may not exist yet.
Status ReadLink(const std::wstring& link, const std::string& imagePath, std::wstring& target) {
    const WindowsHandle opened(OpenForQuestions(link, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!opened.valid())
        return SystemFailure(FailureKind::OpenImage, Action::ReadLink, Utf8FromWide(link), GetLastError());
    std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!DeviceIoControl(opened.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &size, nullptr)) {
        return SystemFailure(FailureKind::OpenImage, Action::ReadLink, Utf8FromWide(link), GetLastError());
    }
    data.resize(size);
    const std::optional<std::wstring> named = SymbolicLinkTarget(data, link);
    if (!named) {
        // A junction or another kind of reparse point, which names no file.
        return SystemFailure(FailureKind::OpenImage, Action::FollowImageLinks, imagePath, ERROR_CANT_RESOLVE_FILENAME);
    }
    target = *named;
    return Status::Ok();
}

Status BusyFailure(const std::string& imagePath, const std::string& path) {
    return Failure::ImageBusy(Action::LockTemporary, imagePath, path);
}

Status LeftoverFailure(Action action, const std::string& path, DWORD error) {
    return SystemFailure(FailureKind::LeftoverTemporary, action, path, error);
}

bool LockedElsewhere(DWORD error) {
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

bool Lock(HANDLE handle) {
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where);
}

// A name whose file is being deleted refuses new opens until its last
// handle closes.
bool DeletePending(DWORD error, const std::wstring& path) {
    return error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Removes what an earlier run left at the temporary path, unless a live run
// holds it. Only the name goes: the file may be a hard link to the image or
// to any other file, or another user's, so it is never written. Ok means
// the path is worth another try.
Status RemoveLeftover(const std::string& imagePath, const std::string& path, const std::wstring& widePath) {
    // The link itself where the leftover is one, never what it names.
    const WindowsHandle leftover(CreateFileW(widePath.c_str(), GENERIC_READ | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!leftover.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || DeletePending(error, widePath)) return Status::Ok();
        return LeftoverFailure(Action::OpenLeftover, path, error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(leftover.get(), &info)) {
        return LeftoverFailure(Action::ExamineLeftover, path, GetLastError());
    }
    const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return SystemFailure(FailureKind::CreateTemporary, Action::CreateTemporary, path, ERROR_ALREADY_EXISTS);
    }
    if (!link) {
        // Wine shows a Unix link only as the file it leads to, and removing
        // it through any handle would remove that file.
        const std::wstring reached = FinalPath(leftover.get());
        const std::wstring named = NamedPlace(widePath);
        if (!reached.empty() && !named.empty() && !SameName(reached, named)) {
            return Failure::LeftoverLeadsElsewhere(path, Utf8FromWide(reached));
        }
        if (!Lock(leftover.get())) {
            const DWORD error = GetLastError();
            if (LockedElsewhere(error)) return BusyFailure(imagePath, path);
            return LeftoverFailure(Action::LockLeftover, path, error);
        }
        if (!StillNamed(leftover.get(), widePath)) return Status::Ok();
        // Marked while locked: a run that opened it meanwhile finds, once it
        // has the lock, that the path no longer names it.
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(leftover.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        return LeftoverFailure(Action::RemoveLeftover, path, GetLastError());
    }
    return Status::Ok();
}

// An existing image must be a file that opens for writing: a read-only
// file, or one another program holds open without sharing, is not ours to
// replace. Nothing at the path is fine: the rename creates it.
Status CheckTarget(const std::string& target, bool& existed) {
    existed = false;
    const std::wstring widePath = WideFromUtf8(target);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return Status::Ok();
        return SystemFailure(FailureKind::OpenImage, Action::ExamineImage, target, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Failure::ImageNotFile(target, FileType::Folder);
    }
    // Said plainly, also where the system lets an administrator write it
    // anyway. Not every system has words of its own for this code.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        const SystemError error(ErrorSource::Windows, ERROR_FILE_READ_ONLY,
                                WindowsError(ERROR_ACCESS_DENIED).text + " (the file is read-only)");
        return Failure::System(FailureKind::OpenImage, Action::OpenImageForWriting, target, error);
    }
    const WindowsHandle probe(CreateFileW(widePath.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) {
        return SystemFailure(FailureKind::OpenImage, Action::OpenImageForWriting, target, GetLastError());
    }
    existed = true;
    return Status::Ok();
}

HANDLE NativeHandle(const FileHandle& file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.get()));
}

}  // namespace

// The file the image path names once its links are followed, as on POSIX:
// a link to a file gives that file, a dangling link the file it would
// create. Anything else gives the image path itself.
Status FollowImageLinks(const std::string& imagePath, std::string& target) {
    target = imagePath;
    const std::wstring path = WideFromUtf8(imagePath);
    const WindowsHandle file(OpenForQuestions(path));
    if (file.valid()) {
        // Where the system cannot say where the file is (a volume without a
        // drive letter), the path is taken as it is.
        const std::wstring reached = FinalPath(file.get());
        const std::wstring named = NamedPlace(path);
        if (reached.empty() || named.empty()) return Status::Ok();
        if (!SameName(reached, named)) target = Utf8FromWide(reached);
        return Status::Ok();
    }
    // Nothing opens there: nothing at all, or a link whose target is missing.
    // GetFileAttributesW reports the last link itself, not its target.
    std::wstring next = path;
    for (int hops = 0;; ++hops) {
        const DWORD attributes = GetFileAttributesW(next.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) break;
        if (hops == kMaxLinkHops) {
            return SystemFailure(FailureKind::OpenImage, Action::FollowImageLinks, imagePath,
                                 ERROR_CANT_RESOLVE_FILENAME);
        }
        std::wstring linked;
        if (Status read = ReadLink(next, imagePath, linked); !read.ok()) return read;
        next = linked;
    }
    if (next != path) target = Utf8FromWide(next);
    return Status::Ok();
}

// Creates the temporary file and locks it. The lock, not the name, says
// whose a file is: a run holds its own locked from creation to rename, so
// one found unlocked was left by a run that ended without cleaning up. The
// run writes only a file it created itself. Everything is shared, so the
// image writer can read it by name and the file can be renamed while open.
Status TakeTemporaryFile(const std::string& imagePath, const std::string& path, FileHandle& file) {
    const std::wstring widePath = WideFromUtf8(path);
    for (int attempt = 0; attempt < ImageOutput::kMaxTakeAttempts; ++attempt) {
        WindowsHandle handle(CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                if (Status removed = RemoveLeftover(imagePath, path, widePath); !removed.ok()) return removed;
                continue;
            }
            if (DeletePending(error, widePath)) {
                Sleep(10);
                continue;
            }
            return SystemFailure(FailureKind::CreateTemporary, Action::CreateTemporary, path, error);
        }
        if (!Lock(handle.get())) {
            const DWORD error = GetLastError();
            // Another run took the new file for a leftover before it was
            // locked; that run removes it, and this one tries again.
            if (LockedElsewhere(error)) continue;
            return SystemFailure(FailureKind::CreateTemporary, Action::LockTemporary, path, error);
        }
        if (!StillNamed(handle.get(), widePath)) continue;
        // From here the C runtime's descriptor owns the handle, and with it the lock.
        if (FileHandle::Adopt(handle, _O_RDWR, path, FailureKind::CreateTemporary, Action::UseTemporary, file)
                .failed()) {
            // Said without the runtime's errno, which tells nothing here.
            return Failure::System(FailureKind::CreateTemporary, Action::UseTemporary, path, {});
        }
        return Status::Ok();
    }
    return Failure::ImageBusy(Action::CreateTemporary, imagePath, path);
}

Status ImageOutput::ExamineTarget() {
    if (Status checked = CheckTarget(targetPath_, existed_); !checked.ok()) return checked;
    if (existed_) imageId_ = FileIdOfPath(targetPath_);
    return Status::Ok();
}

// Windows writes its cache back on its own; FlushFileBuffers would wait.
void ImageOutput::Written(std::uint64_t length) {
    static_cast<void>(length);
}

Status ImageOutput::Seal() {
    // A full disk may show only when the data leaves the cache.
    if (!FlushFileBuffers(NativeHandle(file_))) {
        return SystemFailure(FailureKind::WriteImage, Action::WriteToDisk, temporaryPath_, GetLastError());
    }
    return Status::Ok();
}

Status ImageOutput::Commit() {
    if (observer_ != nullptr) observer_->Released();
    // Renamed while still open and locked: only then may another run take the name.
    if (!MoveFileExW(WideFromUtf8(temporaryPath_).c_str(), WideFromUtf8(targetPath_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Failure::ReplaceImage(targetPath_, temporaryPath_, WindowsError(GetLastError()));
    }
    return file_.Close(targetPath_);
}

Status ImageOutput::Abandon() {
    if (!file_.valid()) return Status::Ok();
    if (observer_ != nullptr) observer_->Released();
    // Still locked, so the name is still ours to remove; the file goes when the last handle closes.
    Status status = Status::Ok();
    if (!DeleteFileW(WideFromUtf8(temporaryPath_).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        status = SystemFailure(FailureKind::RemoveTemporary, Action::RemoveTemporary, temporaryPath_, GetLastError());
    }
    file_ = FileHandle();
    return status;
}

}  // namespace zandrel
