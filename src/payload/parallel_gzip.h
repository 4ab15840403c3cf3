#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/status.h"

namespace zandrel {

// Takes the compressed stream, in order; a failure ends the compression.
using GzipOutput = std::function<Status(const std::uint8_t* data, std::size_t length)>;

struct GzipSettings {
    // Threads that deflate: 0 for one per core, 1 for the calling thread alone.
    unsigned jobs = 0;
    // The stream is cut into blocks of this many bytes, deflated independently.
    std::size_t blockSize = 128 * 1024;
};

// The number of threads `jobs` stands for.
unsigned GzipThreadCount(unsigned jobs);

// Compresses a byte stream into one gzip member, deflating its blocks on
// several threads: each block is primed with the 32 KiB of input before it
// and ends on a byte boundary, so the blocks' outputs join into one deflate
// stream. The member carries no name and a modification time of 0, so equal
// input gives equal bytes, whatever the number of threads.
//
// Memory stays bounded: at most two blocks per thread are in flight. The
// first failure (of a worker or of the output) is returned by the call that
// meets it and by every later call. The destructor stops and joins every
// thread, whether or not Finish ran.
class ParallelGzip {
public:
    ParallelGzip(GzipOutput output, GzipSettings settings = {});
    ~ParallelGzip();
    ParallelGzip(const ParallelGzip&) = delete;
    ParallelGzip& operator=(const ParallelGzip&) = delete;

    Status Write(const void* data, std::size_t length);
    // Deflates what is left and writes the trailer. Nothing may be written after it.
    Status Finish();

private:
    class Pipeline;
    std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace zandrel
