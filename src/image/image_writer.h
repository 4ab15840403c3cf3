#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_format.h"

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
