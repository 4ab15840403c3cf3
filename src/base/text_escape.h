#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// Texts read from an image, paths and the messages that embed them are
// untrusted: a name may hold control characters, bytes of another code page
// or characters that reorder what a terminal shows. The command-line tool
// and the dialog's check window show them in the same escaped form.

// `text` for a terminal, so that the bytes can be read back from what is
// shown: a backslash as the two characters \\; control characters (C0, DEL,
// C1), the bidirectional overrides and isolates U+202A-U+202E and
// U+2066-U+2069, and bytes that are not UTF-8 as \xHH for each of their
// bytes; all other valid UTF-8 as it stands.
std::string EscapeForTerminal(std::string_view text);

// Each line of `text` escaped for a terminal, the line feeds between them kept.
std::string EscapeLinesForTerminal(std::string_view text);

}  // namespace zandrel
