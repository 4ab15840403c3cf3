#pragma once

#include <filesystem>
#include <string>

namespace zandrel {

// Paths are UTF-8 text on every system. Through char8_t std::filesystem
// takes them as such; from plain char it would read them in the C locale's
// encoding on Windows, byte by byte.
inline std::filesystem::path PathOfText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace zandrel
