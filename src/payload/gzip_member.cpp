/*
 * Walks one gzip member in memory and reports its sizes, checksums and trailing zeros without
 * keeping the unpacked data. HeaderLength finds where the deflate data starts; ReadGzipMember then
 * inflates it slice by slice, updating the CRC, the length and the zero count, and finally takes
 * the trailer from where zlib stopped. Each failure returns the member early with its problem text
 * set and whatever counts were reached.
 */
#include "payload/gzip_member.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "base/byte_order.h"

namespace zandrel {

namespace {

// RFC 1952 member layout.
constexpr std::size_t kFixedHeaderSize = 10;
constexpr std::size_t kTrailerSize = 8;  // CRC-32, then the length, both little-endian
constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kFlagsReserved = 0xE0;

// The same buffer is overwritten in each round, so memory use does not grow with the unpacked
// size.
constexpr std::size_t kOutputSlice = 64 * 1024;

// The length of the member header at `data`, or 0 with `problem` set.
std::size_t HeaderLength(const std::uint8_t* data, std::size_t size, std::string& problem) {
    // Must come first: the checks below index the fixed bytes directly.
    if (size < kFixedHeaderSize) {
        problem = "the gzip header is cut short";
        return 0;
    }
    if (data[0] != 0x1F || data[1] != 0x8B || data[2] != Z_DEFLATED) {
        problem = "the payload does not start with a gzip header";
        return 0;
    }
    const std::uint8_t flags = data[3];
    if ((flags & kFlagsReserved) != 0) {
        problem = "the gzip header has reserved flags set";
        return 0;
    }
    std::size_t length = kFixedHeaderSize;
    if ((flags & kFlagExtra) != 0) {
        // `length` never exceeds `size` here, so the subtraction cannot wrap. Each optional field
        // is measured against what is left before it is read or skipped.
        if (size - length < 2) {
            problem = "the gzip header is cut short";
            return 0;
        }
        // Low byte first: 0x05 then 0x01 means 261 bytes.
        const std::size_t extra = data[length] | std::size_t{data[length + 1]} << 8;
        length += 2;
        if (size - length < extra) {
            problem = "the gzip header is cut short";
            return 0;
        }
        length += extra;
    }
    // The name precedes the comment in the header, so the order of this list matters. Each ends
    // with a zero byte, which is skipped too.
    for (const std::uint8_t flag : {kFlagName, kFlagComment}) {
        if ((flags & flag) != 0) {
            const auto* zero = std::find(data + length, data + size, 0);
            if (zero == data + size) {
                problem = "the gzip header is cut short";
                return 0;
            }
            length = static_cast<std::size_t>(zero - data) + 1;
        }
    }
    if ((flags & kFlagHeaderCrc) != 0) {
        if (size - length < 2) {
            problem = "the gzip header is cut short";
            return 0;
        }
        const std::uint32_t stored = data[length] | std::uint32_t{data[length + 1]} << 8;
        // The CRC covers all header bytes before this field, and only its low 16 bits are stored.
        if (stored != (crc32(0, data, static_cast<uInt>(length)) & 0xFFFFu)) {
            problem = "the gzip header's own CRC does not match";
            return 0;
        }
        length += 2;
    }
    return length;
}

// Carries the count of zero bytes the unpacked stream ends with over one more slice.
void CountTrailingZeros(const Bytef* slice, std::size_t size, std::uint64_t& zeros) {
    std::size_t end = size;
    while (end > 0 && slice[end - 1] == 0) --end;
    // A slice of zeros only extends the run; any other byte restarts it. Slices {5,0,0} and {0,0}
    // give 2, then 4, and a following {7,0} gives 1. An empty slice changes nothing.
    zeros = end == 0 ? zeros + size : size - end;
}

// Releases zlib's inner state on every return path; the z_stream itself is a local variable and is
// not deleted.
struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

GzipMember ReadGzipMember(const std::uint8_t* data, std::size_t size, std::uint64_t maxUnpackedBytes) {
    GzipMember member;
    const std::size_t headerLength = HeaderLength(data, size, member.problem);
    if (headerLength == 0) {
        return member;
    }

    z_stream stream{};
    // Raw deflate: zlib's own gzip mode would hide where the trailer starts.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        member.problem = "cannot start inflating the gzip stream";
        return member;
    }
    std::unique_ptr<z_stream, InflateEnd> cleanup(&stream);
    std::unique_ptr<Bytef[]> output(new Bytef[kOutputSlice]);

    const std::uint8_t* input = data + headerLength;
    const std::uint8_t* const inputEnd = data + size;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        // zlib counts its input in a uInt, so larger data is fed in portions. Refilling only once
        // the last portion is used up keeps next_in at the true read position.
        if (stream.avail_in == 0 && input < inputEnd) {
            const std::size_t slice = std::min<std::size_t>(inputEnd - input, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = static_cast<uInt>(slice);
            input += slice;
        }
        stream.next_out = output.get();
        stream.avail_out = kOutputSlice;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = kOutputSlice - stream.avail_out;
        crc = crc32(crc, output.get(), static_cast<uInt>(produced));
        CountTrailingZeros(output.get(), produced, member.trailingZeros);
        member.unpackedBytes += produced;
        member.computedCrc = static_cast<std::uint32_t>(crc);
        // Tested before the end of the stream, so a stream that finishes in this very round is
        // still refused when over the limit. The overshoot is at most one slice.
        if (member.unpackedBytes > maxUnpackedBytes) {
            member.end = GzipMemberEnd::TooLarge;
            member.problem =
                "the gzip stream unpacks to more than " + std::to_string(maxUnpackedBytes) + " bytes before its end";
            return member;
        }
        if (result == Z_STREAM_END) {
            break;
        }
        // With room for output, no progress means the input ran out.
        if (result == Z_BUF_ERROR ||
            (result == Z_OK && stream.avail_in == 0 && input == inputEnd && stream.avail_out != 0)) {
            member.problem = "the gzip stream ends within its deflate data, before its trailer";
            return member;
        }
        if (result != Z_OK) {
            member.problem = std::string("the gzip stream's deflate data is damaged: ") +
                             (stream.msg != nullptr ? stream.msg : "unknown error");
            return member;
        }
    }

    // After the last block, zlib leaves next_in on the first byte it did not use.
    const std::size_t trailerOffset = static_cast<std::size_t>(stream.next_in - data);
    // zlib never reads past the input it was given, so the offset is at most `size` and this
    // cannot wrap.
    const std::size_t left = size - trailerOffset;
    if (left < kTrailerSize) {
        member.problem = "the gzip trailer is cut short: " + std::to_string(left) + " of its " +
                         std::to_string(kTrailerSize) + " bytes";
        return member;
    }
    member.end = GzipMemberEnd::Reached;
    // Both trailer values are only recorded, not compared with the computed ones. The format
    // stores the length modulo 2^32: data of 4294967301 bytes carries 5.
    member.storedCrc = LoadLittleEndian32(data + trailerOffset);
    member.storedLength = LoadLittleEndian32(data + trailerOffset + 4);
    member.memberBytes = trailerOffset + kTrailerSize;
    // Whatever follows the member is counted but not read, be it padding or another member.
    member.bytesAfter = left - kTrailerSize;
    return member;
}

}  // namespace zandrel
