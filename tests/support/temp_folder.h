#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

// Symbolic links, FIFOs and sockets can be made here: MakeSymlink,
// MakeFifo and MakeSocket work. Where they do not (Windows), they throw, and
// a test that needs them skips itself first.
bool SupportsPosixSpecialFiles();

// A folder under the system's temporary directory, removed with everything
// in it when the object ends. Paths are UTF-8, joined with the system's separator.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` below this folder; its "/" become the system's separator.
    std::string Path(const std::string& relative) const;

    // Create below this folder; parent folders are made as needed. Return the full path.
    std::string MakeFolder(const std::string& relative) const;
    std::string WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string MakeSymlink(const std::string& relative, const std::string& target) const;
    std::string MakeFifo(const std::string& relative) const;
    std::string MakeSocket(const std::string& relative) const;

private:
    std::string path_;
};

// Sets the last modification time of the file or folder at `path` to
// `unixSeconds` after 1970-01-01 UTC (before, when negative); throws when
// it cannot.
void SetModificationTime(const std::string& path, std::int64_t unixSeconds);

// `count` bytes that differ from position to position, so a shifted or
// repeated chunk shows.
std::string PatternBytes(std::size_t count, unsigned seed = 1);

}  // namespace zandrel
