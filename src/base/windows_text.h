#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// The program's text is UTF-8 on every system; Windows takes and gives
// UTF-16 through its W functions. Every call into Windows converts with
// these two, always as UTF-8 and never in the system's code page, so that
// no name or message depends on the system's locale or on the manifest.
// Bytes that are not UTF-8, and unpaired surrogates, become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace zandrel
