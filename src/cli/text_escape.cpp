#include "cli/text_escape.h"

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

bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendFormatted(std::string& out, const char* format, unsigned int value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// Walks `text`, handing each well-formed sequence to `plain` or, for a
// control character, `control`; any other byte goes to `raw`.
template <typename Plain, typename Control, typename Raw>
void Walk(std::string_view text, Plain plain, Control control, Raw raw) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, pos, codePoint);
        if (length == 0) {
            raw(static_cast<std::uint8_t>(text[pos]));
            ++pos;
            continue;
        }
        if (IsControl(codePoint)) {
            control(codePoint);
        } else {
            plain(text.substr(pos, length), codePoint);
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
        text, [&out](std::string_view sequence, char32_t) { out += sequence; },
        [&](char32_t codePoint) {
            // A C1 control is two bytes in UTF-8; both are shown.
            if (codePoint >= 0x80) {
                hex(0xC0 | (codePoint >> 6));
                hex(0x80 | (codePoint & 0x3F));
            } else {
                hex(codePoint);
            }
        },
        hex);
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    Walk(
        text,
        [&out](std::string_view sequence, char32_t codePoint) {
            if (codePoint == '"' || codePoint == '\\') {
                out += '\\';
            }
            out += sequence;
        },
        [&out](char32_t codePoint) {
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
