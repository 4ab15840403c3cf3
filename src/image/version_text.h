#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_format.h"

namespace zandrel {

// Appends the parts of `text` cut at any byte of `delimiters` to `parts`:
// k delimiters give k + 1 parts, empty ones included.
void SplitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts);

// atoi as the original platform's C library does it: leading white space,
// optional sign, digits up to the first non-digit; saturates at the limits
// of a signed 32-bit value instead of overflowing.
std::int32_t SaturatingAtoi(const std::string& text);

// Turns a version text a.b.c.d into four numbers. Returns true with four
// numbers in `numbers` when the text has exactly four parts; otherwise false
// with `numbers` empty.
bool ParseVersionText(const std::string& text, std::vector<std::int32_t>& numbers);

// Why the header will not carry the numbers `text` seems to give, as one
// readable reason per part that needs one (naming the part and what the
// header carries instead), or a single reason when the text does not have
// four parts; empty when the header carries what the text says. A part is
// plain when it is an optional '+' or '-' and then one or more ASCII digits,
// with nothing before or after them, white space included; a plain part can
// still lie beyond the signed 32-bit range, where the header holds the limit.
// Reads the text as ParseVersionText does, up to its first NUL.
std::vector<std::string> VersionTextProblems(const std::string& text);

// The four numbers as a.b.c.d.
std::string VersionNumbersText(const std::int32_t (&version)[kVersionCount]);

}  // namespace zandrel
