#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zandrel {

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool PathExists(const std::string& path) {
    // Through char8_t: the path is UTF-8 on every system. Links not followed.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(std::u8string(path.begin(), path.end()), error));
}

}  // namespace zandrel
