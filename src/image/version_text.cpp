/*
 * Reads a dotted version text twice over the same parts: leniently, so that each part yields some
 * number, and strictly, to explain where that number departs from the text. ParseVersionText cuts
 * the text with SplitString and converts the parts with SaturatingAtoi. VersionTextProblems starts
 * from that result, then tests each part with IsPlainDecimal and, if it passes, BeyondInt32. No
 * state is kept between calls.
 */
#include "image/version_text.h"

#include <cstdint>
#include <limits>

#include "image/image_format.h"

namespace zandrel {

// `parts` is not cleared first, so callers that want only this text's parts pass an empty vector.
// "1..2" cut at "." appends "1", "" and "2".
void SplitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts) {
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty part and a lone sign both stop at the size check below: without a digit there is no
// number.
bool IsPlainDecimal(const std::string& part) {
    const std::string::size_type first = !part.empty() && (part[0] == '+' || part[0] == '-') ? 1 : 0;
    if (first == part.size()) {
        return false;
    }
    for (std::string::size_type i = first; i < part.size(); ++i) {
        if (!IsDigit(part[i])) {
            return false;
        }
    }
    return true;
}

// For a plain part: whether its value lies outside the signed 32-bit range.
// Compared as digit strings, so that any number of digits is exact.
bool BeyondInt32(const std::string& part) {
    const bool negative = part[0] == '-';
    const std::string::size_type first = part[0] == '+' || part[0] == '-' ? 1 : 0;
    // Leading zeros must go before lengths are compared: "0000000000007" has 13 digits but is just
    // 7. A part of zeros only has nothing left and is in range.
    const std::string::size_type significant = part.find_first_not_of('0', first);
    if (significant == std::string::npos) {
        return false;
    }
    const std::string digits = part.substr(significant);
    // The negative side reaches one further, so "-2147483648" fits and "2147483648" does not.
    // Between digit strings of equal length, text order is numeric order.
    const std::string limit = negative ? "2147483648" : "2147483647";
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

std::string NumbersText(const std::vector<std::int32_t>& numbers) {
    std::string text;
    for (const std::int32_t number : numbers) {
        text += (text.empty() ? "" : ".") + std::to_string(number);
    }
    return text;
}

}  // namespace

// Text without leading digits gives 0, as "" and "x1" do; " -12x" gives -12.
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
        // The magnitude is at most 2147483648 before a step, hence at most 21474836489 after it,
        // far inside 64 bits. Later digits are passed over, and the value is clamped below.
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

    // Cleared before the count is checked, so a refused text leaves no numbers from an earlier
    // call.
    numbers.clear();
    if (parts.size() != static_cast<std::size_t>(kVersionCount)) {
        return false;
    }
    for (const std::string& part : parts) {
        numbers.push_back(SaturatingAtoi(part));
    }
    return true;
}

std::vector<std::string> VersionTextProblems(const std::string& text) {
    const std::string version(text.c_str());
    std::vector<std::int32_t> numbers;
    if (!ParseVersionText(version, numbers)) {
        return {"the version text \"" + version +
                "\" does not have four parts separated by \".\"; the image carries version 0.0.0.0"};
    }
    std::vector<std::string> parts;
    SplitString(version, ".", parts);

    std::vector<std::string> problems;
    // Each reason quotes all four numbers: for "1.x.3.4" the part "x" is reported with 1.0.3.4.
    const std::string carried = "; the header carries " + NumbersText(numbers);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string named = "version part " + std::to_string(i + 1) + " \"" + parts[i] + "\"";
        if (!IsPlainDecimal(parts[i])) {
            problems.push_back(named + " is not a plain decimal number" + carried);
        } else if (BeyondInt32(parts[i])) {
            problems.push_back(named + " is beyond the signed 32-bit range" + carried);
        }
    }
    return problems;
}

std::string VersionNumbersText(const std::int32_t (&version)[kVersionCount]) {
    std::string text;
    for (int i = 0; i < kVersionCount; ++i) {
        if (i > 0) text += '.';
        text += std::to_string(version[i]);
    }
    return text;
}

}  // namespace zandrel
