#include "payload/source_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/text.h"

using zandrel::Status;

namespace {

Status FileFailure(zandrel::FailureKind kind, const std::string& doing, const std::string& path, int error) {
    return zandrel::PathFailure(kind, doing, path, zandrel::ErrnoError(error));
}

Status NotRegular(const std::string& path, unsigned short mode) {
    const unsigned type = mode & _S_IFMT;
    const char* kind = type == _S_IFDIR   ? "a folder"
                       : type == _S_IFIFO ? "a pipe"
                       : type == _S_IFCHR ? "a device"
                                          : "something other";
    return Status::Failure(zandrel::Quoted(path) + " is " + kind + ", not a regular file",
                           {zandrel::FailureKind::NotRegularFile, path});
}

bool IsRegular(unsigned short mode) {
    return (mode & _S_IFMT) == _S_IFREG;
}

// The C runtime's stat fails on a trailing separator except at a drive's
// root, where POSIX stat takes "folder/" as the folder.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && path[path.size() - 2] != ':') {
        path.pop_back();
    }
    return path;
}

}  // namespace

Status QueryRegularFileSize(const std::string& path, std::int64_t& size) {
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, "read the size of", path, errno);
    }
    if (!IsRegular(st.st_mode)) return NotRegular(path, st.st_mode);
    size = static_cast<std::int64_t>(st.st_size);
    return Status::Ok();
}

Status CheckFolder(const std::string& path) {
    struct _stat64 st;
    if (_stat64(WithoutTrailingSeparators(path).c_str(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, "read", path, errno);
    }
    if ((st.st_mode & _S_IFMT) != _S_IFDIR) {
        return Status::Failure("\"" + path + "\" is not a folder", {zandrel::FailureKind::NotFolder, path});
    }
    return Status::Ok();
}

Status SourceFile::Open(const std::string& path) {
    path_ = path;
    // Binary: text mode would end the file at the first 0x1A and fold every
    // CR LF into one byte, so the data would not match the size in the header.
    file_ = zandrel::FileHandle(_open(path.c_str(), _O_RDONLY | _O_BINARY));
    if (!file_.valid()) return FileFailure(zandrel::FailureKind::OpenFile, "open", path, errno);
    struct _stat64 st;
    if (_fstat64(file_.get(), &st) != 0) {
        return FileFailure(zandrel::FailureKind::ReadFile, "read the size of", path, errno);
    }
    if (!IsRegular(st.st_mode)) return NotRegular(path, st.st_mode);
    return Status::Ok();
}

Status SourceFile::Read(char* buffer, std::size_t capacity, std::size_t& count) {
    // The C runtime counts bytes in an unsigned int.
    constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
    const int got = _read(file_.get(), buffer, static_cast<unsigned int>(std::min(capacity, kMaxChunk)));
    if (got < 0) return FileFailure(zandrel::FailureKind::ReadFile, "read", path_, errno);
    count = static_cast<std::size_t>(got);
    return Status::Ok();
}
