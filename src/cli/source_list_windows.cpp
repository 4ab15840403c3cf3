#include <windows.h>

#include <cstdlib>

#include "base/windows_error.h"
#include "base/windows_handle.h"
#include "base/windows_path.h"
#include "base/windows_text.h"
#include "cli/source_list.h"

namespace zandrel {

// Read through the system's own calls: the bytes arrive as they are, never
// through the C runtime's text mode, which would take a CR or a Ctrl+Z.
bool ReadListFile(const std::string& path, std::string& bytes, std::string& reason) {
    WindowsHandle opened;
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (path != "-") {
        const std::optional<std::wstring> wide = ExtendedLengthPath(path);
        if (!wide) {
            reason = kPathNotUtf8;
            return false;
        }
        opened.Reset(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!opened.valid()) {
            reason = WindowsError(GetLastError()).text;
            return false;
        }
        handle = opened.get();
    }
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        reason = WindowsError(ERROR_INVALID_HANDLE).text;
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &count, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writer has gone has ended.
            if (error == ERROR_BROKEN_PIPE) return true;
            reason = WindowsError(error).text;
            return false;
        }
        if (count == 0) return true;
        bytes.append(buffer, count);
    }
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
    if (value == nullptr) return std::nullopt;
    return Utf8FromWide(value);
}

}  // namespace zandrel
