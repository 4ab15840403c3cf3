/*
 * Keeps a running length and CRC-32 of an image's payload: Add advances both, Close carries the
 * CRC over the trailer, and MakeHeader stores the results, so Close must run once, after the last
 * Add and before MakeHeader.
 */
#include "image/image_stream.h"

#include <algorithm>

#include "image/crc32.h"
#include "image/image_writer.h"

namespace zandrel {

// A bound of 192 or less leaves room for 0 payload bytes, never a negative number.
ImageStream::ImageStream(std::int64_t maxImageLength)
    : maxPayloadLength_(std::clamp<std::int64_t>(maxImageLength, kImageOverhead, kMaxImageLength) -
                        static_cast<std::int64_t>(kImageOverhead)) {}

bool ImageStream::Add(const void* data, std::size_t length) {
    // Comparing with the room left avoids a sum that could overflow.
    if (length > static_cast<std::uint64_t>(maxPayloadLength_ - payloadLength_)) return false;
    crc_ = Crc32Continue(crc_, data, length);
    payloadLength_ += static_cast<std::int64_t>(length);
    return true;
}

ImageStream::Trailer ImageStream::Close() {
    Trailer trailer;
    FillImageTrailer(trailer.data());
    crc_ = Crc32Continue(crc_, trailer.data(), trailer.size());
    return trailer;
}

ImageStream::Header ImageStream::MakeHeader(const std::int32_t (&version)[kVersionCount]) const {
    Header header;
    FillImageHeader(header.data(), version, static_cast<std::uint32_t>(payloadLength_), crc_);
    return header;
}

}  // namespace zandrel
