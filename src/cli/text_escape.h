#pragma once

#include <string>
#include <string_view>

// Texts read from an image are untrusted: a name may hold control
// characters or bytes of another code page.

// `text` for a terminal: valid UTF-8 as it stands, control characters and
// bytes that are not UTF-8 as the four characters \xHH.
std::string EscapeForTerminal(std::string_view text);

// `text` as a JSON string literal with its quotes; bytes that are not UTF-8
// appear as the text \xHH, so the output is always valid JSON.
std::string JsonString(std::string_view text);
