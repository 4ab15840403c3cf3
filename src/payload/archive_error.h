#pragma once

#include <string>

#include "base/status.h"

// libarchive's own handle, which lives outside this namespace.
struct archive;

namespace zandrel {

// libarchive's message for the last failure on `archive`. It is cleared by
// the next call, so take it at once.
std::string ArchiveErrorText(::archive* archive);
// The same message with the errno value libarchive gave with it, when it
// gave one (a name too long for ustar comes as ENAMETOOLONG).
SystemError ArchiveError(::archive* archive);

}  // namespace zandrel
