#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

namespace zandrel {

// The JSON that zandrel-image prints: keys in the order they are set.
using Json = nlohmann::ordered_json;

// A JSON string for untrusted `text`. JSON cannot carry bytes that are not
// UTF-8, so the string follows the terminal's rules for those: each such
// byte is the text \xHH and a backslash of `text` is the text \\, which
// keeps a literal backslash followed by xHH apart from a raw byte. All other
// characters, controls included, are themselves.
Json JsonText(std::string_view text);

// `value` with an indentation of two and a line feed after it. Everything
// but ASCII is written as a JSON escape (\u001b, \u202e), so no control
// or bidirectional character reaches a terminal that shows the output.
void PrintJson(const Json& value, std::ostream& out);

}  // namespace zandrel
