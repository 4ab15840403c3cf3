#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file_handle.h"
#include "base/status.h"

// Size of a source file, following symbolic links. Fails, naming the file,
// when it cannot be sized or is no regular file: a FIFO would hang the first
// read and a device would never end.
zandrel::Status QueryRegularFileSize(const std::string& path, std::int64_t& size);

// Fails, naming the path, unless it is a folder.
zandrel::Status CheckFolder(const std::string& path);

// One source file open for reading, closed when the object ends.
class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens `path` for reading; fails unless it is a regular file, also when
    // it was swapped for something else after its size was taken.
    zandrel::Status Open(const std::string& path);

    // Reads up to `capacity` bytes into `buffer`; `count` is 0 at the end.
    zandrel::Status Read(char* buffer, std::size_t capacity, std::size_t& count);

private:
    zandrel::FileHandle file_;
    std::string path_;
};
