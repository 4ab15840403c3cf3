/*
 * Converts in two passes: the first call measures, the second fills a string of that size. Lengths
 * are passed explicitly, so embedded NULs are kept.
 */
#pragma once

// UTF-8, the program's text, to and from UTF-16, the system's. Only for
// the sources that include <windows.h>.

#include <windows.h>

#include <string>

namespace win32 {

inline std::wstring Widen(const std::string& text) {
    // The system call rejects a length of 0, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

inline std::string Narrow(const wchar_t* text, int length) {
    // This includes -1, which the system call would take as "up to the NUL".
    if (length <= 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

inline std::string Narrow(const std::wstring& text) { return Narrow(text.data(), static_cast<int>(text.size())); }

}  // namespace win32
