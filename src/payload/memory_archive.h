#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// libarchive's own handle, which lives outside this namespace.
struct archive;

namespace zandrel {

// libarchive reading a payload held in memory, within the payload's bounds.

struct ArchiveReadFree {
    void operator()(::archive* archive) const;
};
using ArchiveReader = std::unique_ptr<::archive, ArchiveReadFree>;

// The bytes handed to libarchive. They go in slices, so the bound on unpacked
// bytes is checked at least once per slice even while libarchive skips
// through a long entry on its own.
struct MemoryInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
    std::uint64_t maxUnpackedBytes;
};

// A reader that takes what a payload may be, gzip and tar, and nothing else;
// empty when libarchive cannot make one. libarchive's reason is then in
// `problem`.
ArchiveReader NewPayloadReader(std::string& problem);

// Opens `archive` on `input`, which must outlive the reading; libarchive's
// result code.
int OpenMemoryArchive(::archive* archive, MemoryInput& input);

bool OverUnpackedLimit(::archive* archive, std::uint64_t limit);
std::string UnpackedLimitText(std::uint64_t limit);

}  // namespace zandrel
