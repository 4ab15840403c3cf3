#include "image/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zandrel {

namespace {

// Bit-at-a-time CRC-32 without a table: an independent reference.
std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

TEST(Crc32Test, PublishedCheckValues) {
    struct Case {
        std::string input;
        std::uint32_t crc;
    };
    // 0xCBF43926 is the published CRC-32 check value (the CRC of "123456789"
    // in the catalogue of parametrised CRC algorithms, CRC-32/ISO-HDLC).
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"abc", 0x352441C2u},
        {std::string("\x27\x05\x20\x11", 4), 0xE55E8E20u},  // the image trailer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        EXPECT_EQ(Crc32(c.input.data(), static_cast<std::uint32_t>(c.input.size())), c.crc);
    }
}

// Every length up to 64 at every start alignment exercises the eight-byte
// passes together with each possible remainder.
TEST(Crc32Test, MatchesBitwiseCrcForShortRanges) {
    const std::vector<std::uint8_t> bytes = RandomBytes(64 + 8, 1);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::uint32_t length = 0; length <= 64; ++length) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
            EXPECT_EQ(Crc32(bytes.data() + offset, length), BitwiseCrc32(bytes.data() + offset, length));
        }
    }
}

TEST(Crc32Test, MatchesBitwiseCrcForMebibytes) {
    const std::vector<std::uint8_t> bytes = RandomBytes(3 * 1024 * 1024 + 5, 2);
    EXPECT_EQ(Crc32(bytes.data(), static_cast<std::uint32_t>(bytes.size())), BitwiseCrc32(bytes.data(), bytes.size()));
}

// A range checksummed in pieces gives the CRC of the whole, wherever it is cut.
TEST(Crc32Test, ContinuedOverPiecesEqualsTheWhole) {
    const std::vector<std::uint8_t> bytes = RandomBytes(100000, 3);
    const std::uint32_t whole = BitwiseCrc32(bytes.data(), bytes.size());
    EXPECT_EQ(Crc32Continue(0, bytes.data(), bytes.size()), whole);
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536}, bytes.size()}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::uint32_t first = Crc32(bytes.data(), static_cast<std::uint32_t>(cut));
        EXPECT_EQ(Crc32Continue(first, bytes.data() + cut, bytes.size() - cut), whole);
    }
}

}  // namespace

}  // namespace zandrel
