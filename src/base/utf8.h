#pragma once

#include <cstddef>
#include <string_view>

namespace zandrel {

// One UTF-8 sequence of a text.
struct Utf8Sequence {
    // The bytes its lead byte and continuation bytes take; 0 when the bytes
    // at the position do not have the shape of a sequence (a continuation
    // byte or an invalid lead first, or too few continuation bytes).
    std::size_t length = 0;
    // The code point its bits spell.
    char32_t codePoint = 0;
    // True when it is UTF-8 indeed: not an overlong form, no surrogate,
    // nothing past U+10FFFF.
    bool wellFormed = false;
};

// The sequence that starts at `pos` (< text.size()).
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t pos);

// True when the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace zandrel
