#include "cli/json_text.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/utf8.h"

namespace zandrel {

Json JsonText(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Sequence sequence = DecodeUtf8(text, pos);
        if (!sequence.wellFormed) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned int>(static_cast<std::uint8_t>(text[pos])));
            decoded += hex;
            ++pos;
            continue;
        }
        if (sequence.codePoint == '\\') {
            decoded += '\\';
        }
        decoded.append(text, pos, sequence.length);
        pos += sequence.length;
    }
    return Json(std::move(decoded));
}

void PrintJson(const Json& value, std::ostream& out) {
    // Every string went through JsonText and is valid UTF-8; should one not
    // be, the library writes U+FFFD for it instead of throwing.
    out << value.dump(2, ' ', true, Json::error_handler_t::replace) << '\n';
}

}  // namespace zandrel
