#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "base/status.h"
#ifdef _WIN32
#include "base/windows_handle.h"
#endif

namespace zandrel {

// Owns one open file descriptor of the C runtime and the path its failures
// name. The destructor closes it quietly; Close() closes it now and reports
// what a destructor would lose, such as a write the system could only
// refuse at close.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor, std::string path = {}) : descriptor_(descriptor), path_(std::move(path)) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()), path_(std::move(other.path_)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens an existing file for reading, binary, without waiting on a FIFO.
    // A folder fails as no regular file, anything else as OpenFile.
    static Status OpenForReading(const std::string& path, FileHandle& file);
    // Creates `path`, or empties the file there, for writing, binary; a
    // failure is told as `kind` while doing `action`.
    static Status CreateForWriting(const std::string& path, FailureKind kind, Action action, FileHandle& file);
#ifdef _WIN32
    // Hands the system's `handle` of the file at `path` to a descriptor of
    // the C runtime, binary, which owns it from then on; `flags` as for
    // _open_osfhandle. A failure is told as `kind` while doing `action`.
    static Status Adopt(WindowsHandle& handle, int flags, const std::string& path, FailureKind kind, Action action,
                        FileHandle& file);
#endif

    // Writes all `size` bytes at the current position; a failure is told as
    // `kind` while doing `action` on the path.
    Status WriteAll(const void* data, std::size_t size, FailureKind kind, Action action);
    // Moves the position to `offset` from the start; a failure as for WriteAll.
    Status SeekTo(std::uint64_t offset, FailureKind kind, Action action);
    // Reads up to `capacity` bytes at the current position; `count` is 0 at the end.
    Status Read(void* buffer, std::size_t capacity, std::size_t& count);

    struct Facts {
        bool regularFile = false;
        FileType type = FileType::Something;  // what it is when it is no regular file
        std::uint64_t size = 0;
        // Marks of a write, in the system's own units: the last modification,
        // and the status change (Linux ctime; Windows ChangeTime, 0 where none is kept).
        std::int64_t modified = 0;
        std::int64_t changed = 0;
    };
    // What the open file is, how long, and its marks of a write; a failure
    // is told as ReadFile while doing `action`.
    Status Examine(Facts& facts, Action action = Action::Examine) const;

    int get() const {
        return descriptor_;
    }
    bool valid() const {
        return descriptor_ >= 0;
    }
    const std::string& path() const {
        return path_;
    }
    // Gives up ownership without closing.
    [[nodiscard]] int Release();

    // Closes now; a failure names `path`, the name the file has by now.
    Status Close(const std::string& path);

private:
    // The system's close; 0, or -1 with errno set.
    static int CloseDescriptor(int descriptor);
    // A failure of the system's call with errno `error`.
    Status Failed(FailureKind kind, Action action, int error) const;

    int descriptor_ = -1;
    std::string path_;
};

// Writes all `size` bytes to `descriptor`, which someone else owns, at its
// current position; a failure is told as `kind` while doing `action` on `path`.
Status WriteAllTo(int descriptor, const std::string& path, const void* data, std::size_t size, FailureKind kind,
                  Action action);

// std::fopen for a UTF-8 path, whatever the system's code page.
std::FILE* OpenStdioFile(const std::string& path, const char* mode);

}  // namespace zandrel
