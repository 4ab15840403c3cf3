#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zandrel {

// The archive reader neither checks a gzip trailer's CRC-32 and length nor
// looks past the trailer, so the payload's gzip member is read on its own.

enum class GzipMemberEnd {
    Reached,   // header, deflate data and the whole trailer read
    Damaged,   // a broken header or deflate data, or the input ends before the trailer does
    TooLarge,  // unpacks to more than the bound before its end
};

struct GzipMember {
    GzipMemberEnd end = GzipMemberEnd::Damaged;
    std::string problem;  // why end is not Reached

    std::uint64_t unpackedBytes = 0;  // as far as the member was read
    std::uint64_t trailingZeros = 0;  // zero bytes at the end of those
    std::uint32_t computedCrc = 0;    // CRC-32 of those bytes

    // Meaningful when end is Reached.
    std::uint32_t storedCrc = 0;
    std::uint32_t storedLength = 0;  // the unpacked length modulo 2^32
    std::uint64_t memberBytes = 0;   // header to trailer
    std::uint64_t bytesAfter = 0;    // what follows the member

    bool crcMatches() const { return storedCrc == computedCrc; }
    bool lengthMatches() const { return storedLength == static_cast<std::uint32_t>(unpackedBytes); }
};

// Reads the gzip member at the start of the `size` bytes at `data`, throwing
// away what it unpacks. Stops once more than `maxUnpackedBytes` are unpacked,
// so no input makes it run without end; it allocates a fixed amount.
GzipMember ReadGzipMember(const std::uint8_t* data, std::size_t size, std::uint64_t maxUnpackedBytes);

}  // namespace zandrel
