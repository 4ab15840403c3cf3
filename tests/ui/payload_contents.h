#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zandrel {

// The entries of the payload archive inside an image, names and contents in
// archive order, read with libarchive's reader.
std::vector<std::pair<std::string, std::string>> PayloadContents(const std::string& image);

}  // namespace zandrel
