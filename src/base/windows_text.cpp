#include "base/windows_text.h"

#include <windows.h>

#include <climits>

namespace zandrel {

namespace {

// Both calls count in int.
bool FitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// Converts with `flags`; `usedDefault`, where given, tells whether a
// character had to be replaced.
std::optional<std::string> Narrow(std::wstring_view wide, DWORD flags, BOOL* usedDefault) {
    if (wide.empty()) return std::string();
    if (!FitsInt(wide.size())) return std::nullopt;
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0, nullptr, usedDefault);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, text.data(), length, nullptr, usedDefault) !=
        length) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::wstring> WideFromText(std::string_view text) {
    if (text.empty()) return std::wstring();
    if (!FitsInt(text.size())) return std::nullopt;
    const int textLength = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), textLength, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), textLength, wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> TextFromWide(std::wstring_view wide) {
    // UTF-8 writes every character and refuses only broken surrogate pairs;
    // the system accepts no replacement question for it. A legacy code
    // page must not put a look-alike in place of what it cannot write.
    if (GetACP() == CP_UTF8) return Narrow(wide, WC_ERR_INVALID_CHARS, nullptr);
    BOOL usedDefault = FALSE;
    std::optional<std::string> text = Narrow(wide, WC_NO_BEST_FIT_CHARS, &usedDefault);
    if (usedDefault) return std::nullopt;
    return text;
}

std::string DisplayTextFromWide(std::wstring_view wide) {
    return Narrow(wide, 0, nullptr).value_or(std::string());
}

}  // namespace zandrel
