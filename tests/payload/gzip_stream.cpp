/*
 * Unpacks gzip data with zlib to prove that it is exactly one complete member, and makes test data
 * that compresses badly, like text, or by repetition. The data depends only on the arguments, so a
 * failure can be repeated with the same seed.
 */
#include "gzip_stream.h"

#include <zlib.h>

#include <random>

namespace zandrel {

::testing::AssertionResult InflateSingleMember(const std::string& compressed, std::string& plain) {
    z_stream stream{};
    // Adding 16 makes zlib accept only the gzip wrapper, so raw deflate or zlib data fails.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return ::testing::AssertionFailure() << "inflateInit2";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    plain.clear();
    int code = Z_OK;
    char buffer[65536];
    // Cut-off input ends the loop too: inflate can make no more progress and returns Z_BUF_ERROR,
    // which is then reported as a failure.
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        plain.append(buffer, sizeof buffer - stream.avail_out);
        if (code == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    const uInt left = stream.avail_in;
    inflateEnd(&stream);
    if (code != Z_STREAM_END) return ::testing::AssertionFailure() << "inflate ended with " << code;
    if (left != 0) return ::testing::AssertionFailure() << left << " bytes follow the first gzip member";
    return ::testing::AssertionSuccess();
}

std::string IncompressibleBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string TextBytes(std::size_t count, unsigned seed) {
    static const char* const kWords[] = {"firmware ", "image ",  "block ",  "version ", "payload\n", "device ",
                                         "0x1f8b ",   "update ", "kernel ", "rootfs ",  "= ",        "config\n"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < count) text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    text.resize(count);
    return text;
}

// `period` must be above zero unless `count` is zero, or the loop would add nothing forever. With
// count 10 and period 4, three units give 12 bytes, cut to 10.
std::string RepeatingBytes(std::size_t count, std::size_t period, unsigned seed) {
    const std::string unit = IncompressibleBytes(period, seed);
    std::string bytes;
    bytes.reserve(count + period);
    while (bytes.size() < count) bytes += unit;
    bytes.resize(count);
    return bytes;
}

}  // namespace zandrel
