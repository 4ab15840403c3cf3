#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the parts of `text` cut at any byte of `delimiters` to `parts`:
// k delimiters give k + 1 parts, empty ones included.
void SplitString(const std::string& text, const std::string& delimiters,
                 std::vector<std::string>& parts);

// atoi as the original platform's C library does it: leading white space,
// optional sign, digits up to the first non-digit; saturates at the limits
// of a signed 32-bit value instead of overflowing.
std::int32_t SaturatingAtoi(const std::string& text);

// Turns a version text a.b.c.d into four numbers. Returns true with four
// numbers in `numbers` when the text has exactly four parts; otherwise false
// with `numbers` empty.
bool ParseVersionText(const std::string& text, std::vector<std::int32_t>& numbers);
