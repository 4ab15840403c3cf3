#include "image/version_text.h"

#include <cstdint>
#include <limits>

#include "image/image_format.h"

void SplitString(const std::string& text, const std::string& delimiters,
                 std::vector<std::string>& parts) {
    std::string::size_type start = 0;
    std::string::size_type found = text.find_first_of(delimiters, start);
    while (found != std::string::npos) {
        parts.push_back(text.substr(start, found - start));
        start = found + 1;
        found = text.find_first_of(delimiters, start);
    }
    // The last part is always appended, also when empty: k delimiters give k + 1 parts.
    parts.push_back(text.substr(start));
}

namespace {

bool IsAtoiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t SaturatingAtoi(const std::string& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

    std::string::size_type i = 0;
    while (i < text.size() && IsAtoiSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude in 64 bits and stop growing once past the
    // limit, so any number of digits is safe.
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (magnitude <= kMax + 1) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > kMax) {
        return static_cast<std::int32_t>(kMax);
    }
    if (value < kMin) {
        return static_cast<std::int32_t>(kMin);
    }
    return static_cast<std::int32_t>(value);
}

bool ParseVersionText(const std::string& text, std::vector<std::int32_t>& numbers) {
    // The version text is a C string: it ends at its first NUL.
    const std::string version(text.c_str());
    std::vector<std::string> parts;
    SplitString(version, ".", parts);

    numbers.clear();
    if (parts.size() != static_cast<std::size_t>(kVersionCount)) {
        return false;
    }
    for (const std::string& part : parts) {
        numbers.push_back(SaturatingAtoi(part));
    }
    return true;
}
