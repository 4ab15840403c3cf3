/*
 * Pairs a Windows error code with the system's message for it, trimmed at the end and turned into
 * UTF-8.
 */
#include "base/windows_error.h"

#include <windows.h>

#include "base/windows_text.h"

namespace zandrel {

namespace {

std::string WindowsErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast and the
    // LocalFree below; inserts stay unexpanded because no arguments are passed.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    // When no words were obtained, the number still tells one failure from another.
    if (message.empty()) return "system error " + std::to_string(code);
    return Utf8FromWide(message);
}

}  // namespace

SystemError WindowsError(unsigned long code) {
    return SystemError(ErrorSource::Windows, static_cast<std::uint32_t>(code), WindowsErrorText(code));
}

}  // namespace zandrel
