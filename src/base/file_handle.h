#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/status.h"

namespace zandrel {

// Owns one open file descriptor of the C runtime. The destructor closes
// it quietly; Close() closes it now and reports what a destructor would
// lose, such as a write the system could only refuse at close.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens an existing file for reading, binary, without waiting on a FIFO.
    // Invalid on failure, with errno set (EISDIR for a folder where the
    // system does not open folders).
    static FileHandle OpenForReading(const std::string& path);
    // Creates `path`, or empties the file there, for writing, binary.
    // Invalid on failure, with errno set.
    static FileHandle CreateForWriting(const std::string& path);

    // Writes all `size` bytes at the current position; 0, or the errno of the failure.
    int WriteAll(const void* data, std::size_t size);
    // Moves the position to `offset` from the start; false with errno set.
    bool SeekTo(std::uint64_t offset);
    // Reads up to `capacity` bytes at the current position: the count, 0 at
    // the end, -1 with errno set.
    std::int64_t Read(void* buffer, std::size_t capacity);

    struct Facts {
        bool regularFile = false;
        std::uint64_t size = 0;
    };
    // What the open file is and how long; false with errno set when unknown.
    bool Examine(Facts& facts) const;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Gives up ownership without closing.
    int Release();

    // Closes now; a failure names `path`.
    zandrel::Status Close(const std::string& path);

private:
    // The system's close; 0, or -1 with errno set.
    static int CloseDescriptor(int descriptor);

    int descriptor_ = -1;
};

// std::fopen for a UTF-8 path, whatever the system's code page.
std::FILE* OpenStdioFile(const std::string& path, const char* mode);

}  // namespace zandrel
