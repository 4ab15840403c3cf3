#include "base/windows_path.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "base/windows_text.h"

namespace zandrel {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "X:" at the start of `path`.
bool StartsWithDrive(std::wstring_view path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
}

// `root` followed by the components of `rest`, with "." and empty ones
// dropped and ".." taking back the one before. No component is otherwise
// changed: this is the point of the extended-length form.
std::wstring JoinComponents(std::wstring root, std::wstring_view rest) {
    std::vector<std::wstring_view> components;
    while (!rest.empty()) {
        const std::size_t end = rest.find(L'\\');
        const std::wstring_view component = rest.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        if (component.empty() || component == L".") continue;
        if (component == L"..") {
            if (!components.empty()) components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    if (components.empty()) return root + L'\\';
    for (const std::wstring_view component : components) {
        root += L'\\';
        root += component;
    }
    return root;
}

std::optional<std::wstring> FullPath(const std::wstring& relativeTo) {
    const DWORD length = GetFullPathNameW(relativeTo.c_str(), 0, nullptr, nullptr);
    if (length == 0) return std::nullopt;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(relativeTo.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return std::nullopt;
    full.resize(written);
    return full;
}

std::optional<std::wstring> Extended(std::wstring path, bool resolved) {
    if (path.starts_with(kExtendedPrefix) || path.starts_with(kDevicePrefix)) return path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (path.size() == 2 && StartsWithDrive(path)) path += L'\\';

    if (path.starts_with(L"\\\\")) {
        // \\server\share\rest
        const std::size_t serverEnd = path.find(L'\\', 2);
        const std::size_t shareEnd = serverEnd == std::wstring::npos ? serverEnd : path.find(L'\\', serverEnd + 1);
        const std::wstring_view whole(path);
        const std::wstring_view share = whole.substr(0, shareEnd);
        const std::wstring_view rest = shareEnd == std::wstring::npos ? std::wstring_view() : whole.substr(shareEnd);
        return JoinComponents(std::wstring(kExtendedPrefix) + L"UNC" + std::wstring(share.substr(1)), rest);
    }
    if (path.size() >= 3 && StartsWithDrive(path) && path[2] == L'\\') {
        return JoinComponents(std::wstring(kExtendedPrefix) + path.substr(0, 2), std::wstring_view(path).substr(2));
    }
    // Relative: "name", "X:name" or "\name". Only the folder it starts at is
    // asked of the system, whose path rules would change the names after it.
    if (resolved) return std::nullopt;
    const std::size_t startLength = StartsWithDrive(path) ? 2 : path.starts_with(L'\\') ? 1 : 0;
    const std::optional<std::wstring> start = FullPath(startLength == 0 ? L"." : path.substr(0, startLength));
    if (!start) return std::nullopt;
    return Extended(*start + L'\\' + path.substr(startLength), true);
}

}  // namespace

std::optional<std::wstring> ExtendedLengthPath(const std::string& path) {
    // Nothing to resolve: the system refuses an empty path with its own words.
    if (path.empty()) return std::wstring();
    std::optional<std::wstring> wide = WideFromText(path);
    if (!wide) return std::nullopt;
    return Extended(std::move(*wide), false);
}

}  // namespace zandrel
