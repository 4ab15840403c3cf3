#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel {

// CRC-32 of gzip and PNG (reflected polynomial 0xEDB88320); an empty range gives 0.
std::uint32_t Crc32(const void* data, std::uint32_t length);

// The CRC-32 of a range that follows one whose CRC-32 is `previous`:
// Crc32Continue(Crc32(a), b) is the CRC-32 of a then b, and
// Crc32Continue(0, b) that of b alone.
std::uint32_t Crc32Continue(std::uint32_t previous, const void* data, std::size_t length);

}  // namespace zandrel
