#include "base/text_escape.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/utf8.h"

namespace zandrel {

namespace {

// Characters a terminal acts on instead of showing: controls, and the
// bidirectional overrides and isolates, which can make a name look like
// another.
bool MustEscape(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) ||
           (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

void AppendFormatted(std::string& out, const char* format, unsigned int value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// Walks `text`, handing each well-formed sequence to `plain` or, for a
// character that must be escaped, `escaped`; any other byte goes to `raw`.
template <typename Plain, typename Escaped, typename Raw>
void Walk(std::string_view text, Plain plain, Escaped escaped, Raw raw) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Sequence decoded = DecodeUtf8(text, pos);
        if (!decoded.wellFormed) {
            raw(static_cast<std::uint8_t>(text[pos]));
            ++pos;
            continue;
        }
        const std::string_view sequence = text.substr(pos, decoded.length);
        if (MustEscape(decoded.codePoint)) {
            escaped(sequence, decoded.codePoint);
        } else {
            plain(sequence, decoded.codePoint);
        }
        pos += decoded.length;
    }
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](unsigned int value) { AppendFormatted(out, "\\x%02X", value); };
    Walk(
        text,
        [&out](std::string_view sequence, char32_t codePoint) {
            // Doubled, so that a \xHH shown always stands for one byte.
            if (codePoint == '\\') {
                out += '\\';
            }
            out += sequence;
        },
        [&hex](std::string_view sequence, char32_t) {
            for (const char byte : sequence) {
                hex(static_cast<std::uint8_t>(byte));
            }
        },
        hex);
    return out;
}

std::string EscapeLinesForTerminal(std::string_view text) {
    std::string out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += EscapeForTerminal(text.substr(start, end - start));
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace zandrel
