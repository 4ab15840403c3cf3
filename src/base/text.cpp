/*
 * Turns values into the short texts that messages are put together from; each function works on
 * its own, with no shared state.
 */
#include "base/text.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace zandrel {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string Hex32(std::uint32_t value) {
    // Room for "0x", eight digits and the terminating null.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += byte;
    }
    return text;
}

std::string Octal(std::uint32_t value) {
    // A 32-bit value takes at most 11 octal digits, plus the null.
    char text[12];
    std::snprintf(text, sizeof text, "%04o", value);
    return text;
}

std::string ByteAmountText(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    // From here `amount` counts KiB, which is why `unit` 0 names KiB: 1572864 bytes give 1536, and
    // one more division makes "1.5 MiB".
    double amount = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1023.96 MiB would read "1024.0 MiB"; it goes up a unit first.
    while (amount >= 1023.95 && unit + 1 < std::size(kUnits)) {
        amount /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", amount, kUnits[unit]);
    return text;
}

}  // namespace zandrel
