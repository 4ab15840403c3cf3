#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// The program's text is UTF-8 on every system; Windows takes and gives
// UTF-16 through its W functions. Every call into Windows converts with
// these, always as UTF-8 and never in the system's code page, so that no
// name or message depends on the system's locale or on the manifest.

// For paths: none when `text` is not UTF-8, or `wide` holds half of a
// surrogate pair, so that a name is never read as a look-alike.
std::optional<std::wstring> WideFromText(std::string_view text);
std::optional<std::string> TextFromWide(std::wstring_view wide);

// For texts shown and names handed back by the system's dialogs: what is
// not valid becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// For messages only.
inline std::string DisplayTextFromWide(std::wstring_view wide) {
    return Utf8FromWide(wide);
}

}  // namespace zandrel
