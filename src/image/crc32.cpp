/*
 * Computes CRC-32 through zlib, the one-shot form being a continuation from 0, the checksum of no
 * bytes.
 */
#include "image/crc32.h"

#include <zlib.h>

#include <algorithm>

#include "base/io_chunk.h"

namespace zandrel {

// zlib's: the same polynomial and conditioning, many bytes per step.
std::uint32_t Crc32(const void* data, std::uint32_t length) {
    return Crc32Continue(0, data, length);
}

std::uint32_t Crc32Continue(std::uint32_t previous, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = previous;
    while (length > 0) {
        // zlib takes the length as uInt, which can be narrower than size_t, so long ranges go in
        // steps.
        const std::size_t step = std::min(length, kMaxIoChunk);
        crc = crc32(crc, bytes, static_cast<uInt>(step));
        bytes += step;
        length -= step;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace zandrel
