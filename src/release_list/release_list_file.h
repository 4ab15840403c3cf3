#pragma once

#include <string>

#include "base/file_handle.h"
#include "base/status.h"

namespace zandrel {

// The system's part of writing a list.

// Creates `temporaryPath` anew into `file`. What an earlier save left there
// is removed first, never written: it may be a link to another file.
Status TakeListTemporary(const std::string& temporaryPath, FileHandle& file);
// The finished temporary file replaces the list, or, after a failure, goes away.
Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath);
void RemoveListTemporary(const std::string& temporaryPath);

}  // namespace zandrel
