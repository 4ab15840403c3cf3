#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

// Follows a run while it packs its files, and may stop it. The calls come
// on the thread that packs, so an implementation that another thread reads
// must be thread-safe; they come once per chunk read, never per byte, and
// must stay cheap.
class PackProgress {
public:
    virtual ~PackProgress() = default;
    // The bytes of all files to pack, summed from their sizes once the walk is done.
    virtual void Started(std::uint64_t totalBytes) = 0;
    // The file whose bytes follow, by its path on disk.
    virtual void Packing(const std::string& sourcePath) = 0;
    // Bytes of file data packed so far; they reach the total at the end.
    virtual void Packed(std::uint64_t packedBytes) = 0;
    // True once the run is to stop: it then ends before its next chunk with
    // Status::Cancelled(), and leaves what a failed run leaves.
    virtual bool StopRequested() = 0;
};

}  // namespace zandrel
