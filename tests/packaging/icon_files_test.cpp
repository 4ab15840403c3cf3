// The committed Windows icon group must hold exactly the images the
// application resources promise, each one readable as what its directory
// entry says it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zandrel {

namespace {

using Bytes = std::vector<unsigned char>;

// Binary mode keeps Windows from translating line ends. A file that cannot be opened comes back
// empty, which the first size check of the test then catches.
Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Indexing is unchecked here and in the two readers below, so callers must first make sure that
// the bytes exist.
uint32_t Le16(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}
uint32_t Le32(const Bytes& b, size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}
// PNG stores numbers with the high byte first, so 00 00 01 00 is 256. The first byte is widened
// before the shift because a value of 0x80 or more, shifted by 24 as a signed int, would not fit.
uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Side length in pixels and bits per pixel.
using ImageKind = std::pair<uint32_t, uint32_t>;

TEST(IconFiles, WindowsIconGroupHoldsThe13Images) {
    const Bytes ico = ReadWholeFile(ZANDREL_ICON_DIR "/zandrel.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(Le16(ico, 0), 0u);
    EXPECT_EQ(Le16(ico, 2), 1u) << "not an icon resource";
    const uint32_t count = Le16(ico, 4);
    // An assertion that ends the test, since the loop reads 16 bytes per entry after the 6-byte
    // header without further checks.
    ASSERT_GE(ico.size(), 6 + 16 * size_t{count});

    std::vector<ImageKind> found;
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const size_t entry = 6 + 16 * size_t{i};
        // One byte cannot hold 256, so the format writes that side as 0.
        const uint32_t side = ico[entry] == 0 ? 256 : ico[entry];
        const uint32_t height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
        const uint32_t bits = Le16(ico, entry + 6);
        const uint32_t length = Le32(ico, entry + 8);
        const uint32_t offset = Le32(ico, entry + 12);
        EXPECT_EQ(side, height);
        found.emplace_back(side, bits);
        // Together with the next check this keeps the fixed-offset reads below inside the file;
        // the furthest ends at offset + 35.
        ASSERT_GE(length, 40u);
        ASSERT_LE(size_t{offset} + length, ico.size());

        static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (std::equal(std::begin(kPngSignature), std::end(kPngSignature), ico.begin() + offset)) {
            // PNG-compressed image: IHDR width, height, bit depth 8, colour type 6 (RGBA).
            EXPECT_EQ(Be32(ico, offset + 16), side);
            EXPECT_EQ(Be32(ico, offset + 20), side);
            EXPECT_EQ(bits, 32u);
            EXPECT_EQ(ico[offset + 24], 8);
            EXPECT_EQ(ico[offset + 25], 6);
        } else {
            // Device-independent bitmap; its height counts the colour and the mask rows.
            EXPECT_EQ(Le32(ico, offset), 40u);
            EXPECT_EQ(Le32(ico, offset + 4), side);
            EXPECT_EQ(Le32(ico, offset + 8), 2 * side);
            EXPECT_EQ(Le16(ico, offset + 14), bits);
            if (bits < 32) {
                // The number of palette colours, at most 16 for 4 bits and 256 for 8. The
                // directory's one-byte count cannot hold 256, so it is 0 there.
                const uint32_t palette = Le32(ico, offset + 32);
                EXPECT_LE(palette, 1u << bits);
                EXPECT_EQ(ico[entry + 2], bits == 4 ? 16 : 0) << "directory colour count";
            }
        }
    }

    std::vector<ImageKind> expected;
    // Three depths times four sides make 12 images, and the 256-pixel one is the thirteenth.
    for (uint32_t bits : {4u, 8u, 32u}) {
        for (uint32_t side : {48u, 32u, 24u, 16u}) expected.emplace_back(side, bits);
    }
    expected.emplace_back(256u, 32u);
    // Sorting leaves the order in the file free, while a missing, extra or duplicate image still
    // makes the lists differ.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace

}  // namespace zandrel
