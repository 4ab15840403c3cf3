/*
 * Converts between UTF-8 and UTF-16 with one helper per direction, which the exported functions
 * call with different flags. The strict pair passes an error flag and gives none on malformed
 * input. The lenient pair passes 0, so malformed parts are replaced, and a call that still fails
 * gives an empty string.
 */
#include "base/windows_text.h"

#include <windows.h>

#include <climits>

namespace zandrel {
namespace {

// Both calls count in int.
bool FitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

std::optional<std::wstring> Widen(std::string_view text, DWORD flags) {
    // The system call rejects a length of 0, so empty text is answered here and stays distinct
    // from a failure.
    if (text.empty()) return std::wstring();
    if (!FitsInt(text.size())) return std::nullopt;
    const int textLength = static_cast<int>(text.size());
    // Measures first, because the sizes differ: the two bytes C3 A9 become one UTF-16 unit.
    const int length = MultiByteToWideChar(CP_UTF8, flags, text.data(), textLength, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, flags, text.data(), textLength, wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> Narrow(std::wstring_view wide, DWORD flags) {
    if (wide.empty()) return std::string();
    if (!FitsInt(wide.size())) return std::nullopt;
    const int wideLength = static_cast<int>(wide.size());
    // Measures in bytes; the second call must then write exactly as many.
    const int length = WideCharToMultiByte(CP_UTF8, flags, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, flags, wide.data(), wideLength, text.data(), length, nullptr, nullptr) != length) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::wstring> WideFromText(std::string_view text) {
    return Widen(text, MB_ERR_INVALID_CHARS);
}

std::optional<std::string> TextFromWide(std::wstring_view wide) {
    return Narrow(wide, WC_ERR_INVALID_CHARS);
}

std::wstring WideFromUtf8(std::string_view text) {
    return Widen(text, 0).value_or(std::wstring());
}

std::string Utf8FromWide(std::wstring_view text) {
    return Narrow(text, 0).value_or(std::string());
}

}  // namespace zandrel
