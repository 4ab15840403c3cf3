#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

// Kind of one source-list item. Any value other than Directory counts as File.
enum class SourceKind : std::int32_t {
    Directory = 0,
    File = 1,
};

// One item of the operator's source list: a folder (walked) or a file.
struct SourceItem {
    std::string path;
    SourceKind kind;
};

// One file to pack.
struct SourceEntry {
    std::string sourcePath;   // where the file is read from
    std::string archiveName;  // its name in the archive, "/"-separated, no leading "./"
    SourceKind kind;
};

}  // namespace zandrel
