#include "image/image_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/file_handle.h"
#include "image/byte_order.h"
#include "image/crc32.h"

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
    PayloadFile file(zandrel::OpenStdioFile(path, "rb"));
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

std::int32_t BuildImage(const ImageInfo& info, std::uint8_t* buffer, std::size_t bufferSize,
                        std::string* error) {
    // A path without its terminating zero would be read past its field.
    if (std::memchr(info.payloadPath, '\0', sizeof info.payloadPath) == nullptr) {
        if (error != nullptr) {
            *error = "payload path is longer than " + std::to_string(kPayloadPathSize - 1) +
                     " bytes";
        }
        return -1;
    }
    const char* path = info.payloadPath;

    PayloadFile file = OpenPayload(path, error);
    if (!file) {
        return -1;
    }
    if (bufferSize < kImageOverhead) {
        SetError(error, path,
                 "image buffer of " + std::to_string(bufferSize) + " bytes is too small for any image");
        return -1;
    }

    // After a failure past this point the header is zeroed again, so no
    // magic marks the buffer as an image.
    const auto fail = [buffer]() -> std::int32_t {
        std::memset(buffer, 0, kImageHeaderSize);
        return -1;
    };

    std::memset(buffer, 0, kImageHeaderSize);
    StoreLittleEndian32(buffer + kMagicOffset, kImageMagic);
    buffer[kMarkerOffset] = kHeaderMarker;
    for (int i = 0; i < kVersionCount; ++i) {
        // Two's complement: -1 is stored as FF FF FF FF.
        StoreBigEndian32(buffer + kVersionOffset + 4 * i, static_cast<std::uint32_t>(info.version[i]));
    }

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
    StoreBigEndian32(buffer + kPayloadLengthOffset, static_cast<std::uint32_t>(payloadLength));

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

    StoreLittleEndian32(payload + payloadLength, kImageMagic);
    const auto dataLength = static_cast<std::uint32_t>(payloadLength + kImageTrailerSize);
    StoreBigEndian32(buffer + kDataLengthOffset, dataLength);

    // Checksum order: the data CRC covers payload and trailer, so the trailer
    // goes in first; the header CRC comes last, over a header that already
    // holds the data CRC and every other field, with its own four bytes zero,
    // which is how a reader recomputes it.
    StoreBigEndian32(buffer + kDataCrcOffset, Crc32(payload, dataLength));
    StoreBigEndian32(buffer + kHeaderCrcOffset, Crc32(buffer, kImageHeaderSize));

    return static_cast<std::int32_t>(imageLength);
}
