#include "image/crc32.h"

#include <array>

namespace {

constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;

// Entry i is the register after eight shift steps starting from i.
constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ kCrc32Polynomial : crc >> 1;
        }
        table[i] = crc;
    }
    return table;
}

// Computed by the compiler, so the table is constant data, never built at run time.
constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();
static_assert(kCrc32Table[1] == 0x77073096u && kCrc32Table[255] == 0x2D02EF8Du);

inline std::uint32_t Step(std::uint32_t crc, std::uint8_t byte) {
    return (crc >> 8) ^ kCrc32Table[(crc ^ byte) & 0xFFu];
}

}  // namespace

std::uint32_t Crc32(const void* data, std::uint32_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    // Eight bytes per pass; the same one-table step, so the result equals the byte loop's.
    while (length >= 8) {
        crc = Step(crc, p[0]);
        crc = Step(crc, p[1]);
        crc = Step(crc, p[2]);
        crc = Step(crc, p[3]);
        crc = Step(crc, p[4]);
        crc = Step(crc, p[5]);
        crc = Step(crc, p[6]);
        crc = Step(crc, p[7]);
        p += 8;
        length -= 8;
    }
    while (length > 0) {
        crc = Step(crc, *p++);
        --length;
    }
    return crc ^ 0xFFFFFFFFu;
}
