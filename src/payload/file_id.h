#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandrel {

// Identity of a file or folder on disk, the same whichever path or link reached it.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileId&) const = default;
};

// The identity of what `path` names, links followed; none when it cannot be examined.
std::optional<FileId> FileIdOfPath(const std::string& path);
// The identity of the file open on `descriptor`; none when it cannot be examined.
std::optional<FileId> FileIdOfDescriptor(int descriptor);

}  // namespace zandrel
