#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel {

// Layout of an image file: header, payload, trailer.
// Every multi-byte header field is big-endian except the magic, which is
// stored least significant byte first at offset 0 and again as the trailer.

inline constexpr std::uint32_t kImageMagic = 0x11200527;
inline constexpr std::uint8_t kHeaderMarker = 0x64;
inline constexpr int kVersionCount = 4;

// Header fields by offset.
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kHeaderCrcOffset = kMagicOffset + 4;
inline constexpr std::size_t kDataCrcOffset = kHeaderCrcOffset + 4;
inline constexpr std::size_t kMarkerOffset = kDataCrcOffset + 4;
inline constexpr std::size_t kReserved1Offset = kMarkerOffset + 1;
inline constexpr std::size_t kReserved1Size = 7;
inline constexpr std::size_t kPayloadLengthOffset = kReserved1Offset + kReserved1Size;
inline constexpr std::size_t kReserved2Offset = kPayloadLengthOffset + 4;
inline constexpr std::size_t kReserved2Size = 20;
inline constexpr std::size_t kDataLengthOffset = kReserved2Offset + kReserved2Size;
inline constexpr std::size_t kVersionOffset = kDataLengthOffset + 4;
inline constexpr std::size_t kReserved3Offset = kVersionOffset + 4 * kVersionCount;
inline constexpr std::size_t kReserved3Size = 124;

inline constexpr std::size_t kImageHeaderSize = kReserved3Offset + kReserved3Size;
inline constexpr std::size_t kImageTrailerSize = 4;
// Header plus trailer: what an image adds to its payload.
inline constexpr std::size_t kImageOverhead = kImageHeaderSize + kImageTrailerSize;
// The image length is a signed 32-bit count, so the payload must leave room for the overhead.
inline constexpr std::int64_t kMaxImageLength = INT32_MAX;
inline constexpr std::int64_t kMaxPayloadLength = kMaxImageLength - static_cast<std::int64_t>(kImageOverhead);

static_assert(kHeaderCrcOffset == 4 && kDataCrcOffset == 8 && kMarkerOffset == 12);
static_assert(kPayloadLengthOffset == 20 && kDataLengthOffset == 44 && kVersionOffset == 48);
static_assert(kImageHeaderSize == 188 && kImageOverhead == 192);

// Room for a payload path of 255 bytes and its terminating zero.
inline constexpr std::size_t kPayloadPathSize = 256;

// Input of the image writer.
struct ImageInfo {
    std::int32_t version[kVersionCount];
    char payloadPath[kPayloadPathSize];
};

}  // namespace zandrel
