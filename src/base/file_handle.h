#pragma once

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

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Gives up ownership without closing.
    int Release();

    // Closes now; a failure names `path`.
    zandrel::Status Close(const std::string& path);

private:
    int descriptor_ = -1;
};

}  // namespace zandrel
