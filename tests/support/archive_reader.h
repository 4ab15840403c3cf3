#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

// One entry of an archive as libarchive's reader sees it.
struct ArchiveMember {
    std::string name;
    std::int64_t size = 0;
    unsigned int fileType = 0;  // AE_IFREG, AE_IFDIR, ...
    int permissions = 0;
    std::int64_t mtime = 0;
    std::int64_t uid = 0;
    std::int64_t gid = 0;
    std::string owner;  // user and group names, empty when unset
    std::string group;
    std::string bytes;  // the data as read, whatever the header claims
};

struct ArchiveContents {
    int filter = 0;  // ARCHIVE_FILTER_* of the outermost filter
    int format = 0;  // ARCHIVE_FORMAT_*
    std::vector<ArchiveMember> members;
};

// Reads the whole archive at `path` back with libarchive's reader.
::testing::AssertionResult ReadArchive(const std::string& path, ArchiveContents& contents);

}  // namespace zandrel
