#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/file_handle.h"
#include "base/status.h"
#include "payload/file_id.h"

namespace zandrel {

// Size of a source file, following symbolic links. Fails, naming the file,
// when it cannot be sized or is no regular file: a FIFO would hang the first
// read and a device would never end.
Status QueryRegularFileSize(const std::string& path, std::int64_t& size);

// Fails, naming the path, unless it is a folder.
Status CheckFolder(const std::string& path);

// One source file open for reading, closed when the object ends: a
// FileHandle with what packing needs to know besides.
class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens `path` for reading; fails unless it is a regular file, also when
    // it was swapped for something else after its size was taken. Notes the
    // file's size and times before anything is read.
    Status Open(const std::string& path);

    // The open file's identity, as Open found it; none where it could not be had.
    const std::optional<FileId>& id() const { return id_; }

    // Reads up to `capacity` bytes into `buffer`; `count` is 0 at the end.
    Status Read(char* buffer, std::size_t capacity, std::size_t& count);

    // Fails, naming the file, when its size, modification time or change
    // time is not what Open noted: it was written to while it was read, so
    // what was read may be part old, part new, even at the same size. Called
    // after the last read.
    Status CheckUnchanged() const;

private:
    // Takes the open file's marks of a write, once it is known to be a regular file.
    Status Opened();

    FileHandle file_;
    std::string path_;
    // What tells a file written to from one left alone, as Open found it.
    FileHandle::Facts opened_;
    std::optional<FileId> id_;
};

}  // namespace zandrel
