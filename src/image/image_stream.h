#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/image_format.h"

namespace zandrel {

// An image built front to back as its payload goes out: the payload is
// counted and checksummed on its way, never held, and the trailer and the
// header that close it come from those figures. Over the same payload the
// bytes are those BuildImage gives.
class ImageStream {
public:
    using Header = std::array<std::uint8_t, kImageHeaderSize>;
    using Trailer = std::array<std::uint8_t, kImageTrailerSize>;

    // `maxImageLength` bounds the image, header and trailer counted; the
    // format's lengths are signed 32-bit, so it never exceeds kMaxImageLength.
    explicit ImageStream(std::int64_t maxImageLength = kMaxImageLength);

    // Counts `length` more payload bytes. False, counting none of them, when
    // the image would then be longer than its bound.
    bool Add(const void* data, std::size_t length);

    std::int64_t payloadLength() const { return payloadLength_; }
    // The most payload bytes the bound leaves room for.
    std::int64_t maxPayloadLength() const { return maxPayloadLength_; }

    // The trailer, once the payload is complete; it joins the data CRC.
    Trailer Close();
    // The header, once closed.
    Header MakeHeader(const std::int32_t (&version)[kVersionCount]) const;
    std::int32_t imageLength() const { return static_cast<std::int32_t>(payloadLength_ + kImageOverhead); }
    std::uint32_t dataCrc() const { return crc_; }

private:
    std::int64_t maxPayloadLength_;
    std::int64_t payloadLength_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace zandrel
