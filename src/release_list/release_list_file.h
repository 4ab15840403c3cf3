#pragma once

#include <string>

#include "base/status.h"

namespace zandrel {

// The system's part of writing a list: the finished temporary file
// replaces the list, or, after a failure, goes away.
Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath);
void RemoveListTemporary(const std::string& temporaryPath);

}  // namespace zandrel
