/*
 * Decodes UTF-8 sequence by sequence, checking first the shape of the bytes, then the value they
 * spell; the whole-text check steps along by each decoded length.
 */
#include "base/utf8.h"

namespace zandrel {

Utf8Sequence DecodeUtf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    Utf8Sequence sequence;
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // The subtraction cannot wrap, because `pos` is below the size; a sequence cut off by the end
    // of the text leaves `length` 0.
    if (length == 0 || text.size() - pos < length) return sequence;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return sequence;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length, the least code point that needs that many bytes: C0 80 spells 0, below
    // 0x80, so it keeps length 2 but is not well-formed.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    sequence.length = length;
    sequence.codePoint = code;
    sequence.wellFormed = code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return sequence;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence sequence = DecodeUtf8(text, pos);
        if (sequence.length == 0 || !sequence.wellFormed) return false;
        pos += sequence.length;
    }
    return true;
}

}  // namespace zandrel
