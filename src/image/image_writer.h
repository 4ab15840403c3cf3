#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_format.h"

namespace zandrel {

// Fills the kImageHeaderSize bytes at `header` for a payload of
// `payloadLength` bytes whose payload and trailer together have the CRC-32
// `dataCrc`: every field, and the header CRC last, over the header with its
// own field zero, as a reader recomputes it.
void FillImageHeader(std::uint8_t* header, const std::int32_t (&version)[kVersionCount], std::uint32_t payloadLength,
                     std::uint32_t dataCrc);

// Fills the kImageTrailerSize bytes that follow the payload.
void FillImageTrailer(std::uint8_t* trailer);

// Number of bytes the image of the payload at `path` needs: its length + 192.
// Returns -1 when the payload cannot be opened ("open file %s failed\n" goes
// to standard output), cannot be measured, or is too long for a signed
// 32-bit image; `error`, when given, then receives the reason.
std::int32_t ImageBufferSize(const char* path, std::string* error = nullptr);

// Fills `buffer` with the whole image of the payload named by
// info.payloadPath and returns its length (payload + 192), or -1 on failure
// with the reason in `error`. `bufferSize` is the buffer's capacity: a
// payload that no longer fits is refused instead of overrunning it. After a
// failure the buffer holds no image a caller could mistake for a good one.
std::int32_t BuildImage(const ImageInfo& info, std::uint8_t* buffer, std::size_t bufferSize,
                        std::string* error = nullptr);

}  // namespace zandrel
