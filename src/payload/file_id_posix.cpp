/*
 * Identifies a file by the device and inode numbers that stat or fstat reports, so two routes to
 * one file compare equal; a failed call gives no identity.
 */
#include "payload/file_id.h"

#include <sys/stat.h>

namespace zandrel {

namespace {

FileId IdOf(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileId> FileIdOfPath(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdOf(st);
}

std::optional<FileId> FileIdOfDescriptor(int descriptor) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return std::nullopt;
    return IdOf(st);
}

}  // namespace zandrel
