#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// Narrow text on Windows is in the active code page: UTF-8 under the
// executables' manifest, the system's legacy code page where Windows
// ignores the manifest. These convert between it and the system's wide
// text, and say when they cannot instead of guessing.

// None when `text` holds bytes the active code page does not define.
std::optional<std::wstring> WideFromText(std::string_view text);
// None when `wide` holds a character the active code page cannot write,
// or half of a surrogate pair.
std::optional<std::string> TextFromWide(std::wstring_view wide);
// For messages only: what cannot be written becomes the code page's
// stand-in character.
std::string DisplayTextFromWide(std::wstring_view wide);

}  // namespace zandrel
