#pragma once

#include <string>

#include "base/file_handle.h"
#include "base/status.h"

namespace zandrel {

// The system's halves of ImageOutput::Begin, one pair per system.

// Sets `target` to the file `imagePath` names once its links are followed
// (a dangling link gives the file it would create).
Status FollowImageLinks(const std::string& imagePath, std::string& target);

// Creates `temporaryPath` anew into `file` and locks it; what an earlier run
// left there is removed, never written.
Status TakeTemporaryFile(const std::string& imagePath, const std::string& temporaryPath, FileHandle& file);

}  // namespace zandrel
