/*
 * Converts between 32-bit values and four bytes in a stated order, using shifts instead of pointer
 * casts. The pointers therefore need no alignment, but must cover four bytes.
 */
#pragma once

#include <cstdint>

namespace zandrel {

// Byte-order helpers that work by explicit byte position, so the result is
// the same on any host.

constexpr std::uint32_t ByteSwap32(std::uint32_t value) {
    // Each mask isolates one byte before it moves: 0x11223344 becomes 0x44332211. Swapping twice
    // restores the value.
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}

inline void StoreBigEndian32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

inline void StoreLittleEndian32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    // Widening each byte first matters: a plain uint8_t is promoted to signed int, where a shift
    // by 24 could reach the sign bit.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace zandrel
