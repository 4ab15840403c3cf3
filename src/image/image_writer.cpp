#include "image/image_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/byte_order.h"
#include "base/file_handle.h"
#include "image/crc32.h"

namespace zandrel {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using PayloadFile = std::unique_ptr<std::FILE, FileCloser>;

void SetError(std::string* error, const char* path, const std::string& reason) {
    if (error != nullptr) {
        *error = "payload file \"" + std::string(path) + "\": " + reason;
    }
}

// " (reason)", or nothing when the system gave none.
std::string ReasonInParentheses(int savedErrno) {
    return savedErrno != 0 ? std::string(" (") + std::strerror(savedErrno) + ")" : std::string();
}

// Opens the payload for reading; on failure prints the operator's line on
// standard output, as callers of the writer expect it there.
PayloadFile OpenPayload(const char* path, std::string* error) {
    errno = 0;
    PayloadFile file(OpenStdioFile(path, "rb"));
    if (!file) {
        const int savedErrno = errno;
        std::printf("open file %s failed\n", path);
        SetError(error, path, "cannot be opened" + ReasonInParentheses(savedErrno));
    }
    return file;
}

// Seeks to the end and takes the position as the payload length N.
// Returns -1 when N cannot be measured or does not leave room for the
// header and trailer within a signed 32-bit image length.
std::int64_t MeasurePayload(std::FILE* file, const char* path, std::string* error) {
    errno = 0;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        SetError(error, path, "cannot seek to its end" + ReasonInParentheses(errno));
        return -1;
    }
    errno = 0;
    const long position = std::ftell(file);
    if (position < 0) {
        SetError(error, path, "cannot measure its length" + ReasonInParentheses(errno));
        return -1;
    }
    if (position > kMaxPayloadLength) {
        SetError(error, path,
                 "is " + std::to_string(position) + " bytes long; an image holds at most " +
                     std::to_string(kMaxPayloadLength) + " payload bytes");
        return -1;
    }
    return position;
}

}  // namespace

void FillImageHeader(std::uint8_t* header, const std::int32_t (&version)[kVersionCount], std::uint32_t payloadLength,
                     std::uint32_t dataCrc) {
    std::memset(header, 0, kImageHeaderSize);
    StoreLittleEndian32(header + kMagicOffset, kImageMagic);
    header[kMarkerOffset] = kHeaderMarker;
    StoreBigEndian32(header + kPayloadLengthOffset, payloadLength);
    StoreBigEndian32(header + kDataLengthOffset, payloadLength + static_cast<std::uint32_t>(kImageTrailerSize));
    for (int i = 0; i < kVersionCount; ++i) {
        // Two's complement: -1 is stored as FF FF FF FF.
        StoreBigEndian32(header + kVersionOffset + 4 * i, static_cast<std::uint32_t>(version[i]));
    }
    StoreBigEndian32(header + kDataCrcOffset, dataCrc);
    // Last: it covers every other field, its own four bytes still zero.
    StoreBigEndian32(header + kHeaderCrcOffset, Crc32(header, kImageHeaderSize));
}

void FillImageTrailer(std::uint8_t* trailer) {
    StoreLittleEndian32(trailer, kImageMagic);
}

std::int32_t ImageBufferSize(const char* path, std::string* error) {
    PayloadFile file = OpenPayload(path, error);
    if (!file) {
        return -1;
    }
    const std::int64_t payloadLength = MeasurePayload(file.get(), path, error);
    if (payloadLength < 0) {
        return -1;
    }
    return static_cast<std::int32_t>(payloadLength + static_cast<std::int64_t>(kImageOverhead));
}

std::int32_t BuildImage(const ImageInfo& info, std::uint8_t* buffer, std::size_t bufferSize, std::string* error) {
    // A path without its terminating zero would be read past its field.
    if (std::memchr(info.payloadPath, '\0', sizeof info.payloadPath) == nullptr) {
        if (error != nullptr) {
            *error = "payload path is longer than " + std::to_string(kPayloadPathSize - 1) + " bytes";
        }
        return -1;
    }
    const char* path = info.payloadPath;

    PayloadFile file = OpenPayload(path, error);
    if (!file) {
        return -1;
    }
    if (bufferSize < kImageOverhead) {
        SetError(error, path, "image buffer of " + std::to_string(bufferSize) + " bytes is too small for any image");
        return -1;
    }

    // After a failure the header is zero, so no magic marks the buffer as an image.
    const auto fail = [buffer]() -> std::int32_t {
        std::memset(buffer, 0, kImageHeaderSize);
        return -1;
    };
    std::memset(buffer, 0, kImageHeaderSize);

    const std::int64_t measured = MeasurePayload(file.get(), path, error);
    if (measured < 0) {
        return fail();
    }
    const auto payloadLength = static_cast<std::size_t>(measured);
    const std::size_t imageLength = payloadLength + kImageOverhead;
    if (imageLength > bufferSize) {
        SetError(error, path,
                 "needs an image buffer of " + std::to_string(imageLength) + " bytes, but it holds " +
                     std::to_string(bufferSize) + "; the file changed after it was measured");
        return fail();
    }

    std::uint8_t* const payload = buffer + kImageHeaderSize;
    errno = 0;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        SetError(error, path, "cannot seek back to its start" + ReasonInParentheses(errno));
        return fail();
    }
    // One read straight into place behind the header, no intermediate copy.
    errno = 0;
    const std::size_t read = std::fread(payload, 1, payloadLength, file.get());
    if (read != payloadLength) {
        const int savedErrno = std::ferror(file.get()) ? errno : 0;
        SetError(error, path,
                 "read " + std::to_string(read) + " of " + std::to_string(payloadLength) + " bytes" +
                     ReasonInParentheses(savedErrno));
        return fail();
    }

    // The data CRC covers payload and trailer, so the trailer goes in first.
    FillImageTrailer(payload + payloadLength);
    const auto dataLength = static_cast<std::uint32_t>(payloadLength + kImageTrailerSize);
    FillImageHeader(buffer, info.version, static_cast<std::uint32_t>(payloadLength), Crc32(payload, dataLength));

    return static_cast<std::int32_t>(imageLength);
}

}  // namespace zandrel
