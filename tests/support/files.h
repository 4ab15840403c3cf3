#pragma once

#include <string>

namespace zandrel {

// The whole content of the file at `path`; throws when it cannot be read.
std::string ReadBytes(const std::string& path);
// Anything at all at `path`, a dangling link included.
bool PathExists(const std::string& path);

}  // namespace zandrel
