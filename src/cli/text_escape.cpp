#include "cli/text_escape.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at `pos` and its code point, or 0
// when the bytes there are no such sequence (overlong forms and surrogates
// included).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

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
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, pos, codePoint);
        if (length == 0) {
            raw(static_cast<std::uint8_t>(text[pos]));
            ++pos;
            continue;
        }
        const std::string_view sequence = text.substr(pos, length);
        if (MustEscape(codePoint)) {
            escaped(sequence, codePoint);
        } else {
            plain(sequence, codePoint);
        }
        pos += length;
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

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    Walk(
        text,
        [&out](std::string_view sequence, char32_t codePoint) {
            if (codePoint == '"') {
                out += "\\\"";
            } else if (codePoint == '\\') {
                // Decodes to \\, as on the terminal: a raw byte's \xHH stays unique.
                out += "\\\\\\\\";
            } else {
                out += sequence;
            }
        },
        [&out](std::string_view, char32_t codePoint) {
            switch (codePoint) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: AppendFormatted(out, "\\u%04X", static_cast<unsigned int>(codePoint));
            }
        },
        [&out](unsigned int byte) { AppendFormatted(out, "\\\\x%02X", byte); });
    out += '"';
    return out;
}

void PrintMessage(std::ostream& err, std::string_view message) {
    err << "zandrel-image: " << EscapeForTerminal(message) << '\n';
}
