#pragma once

#include <string>

#include "base/status.h"

namespace zandrel {

// A Windows error code (GetLastError) with the system's own words for it,
// in UTF-8, without the line end and the full stop the system appends:
// the one place those words come from.
SystemError WindowsError(unsigned long code);

}  // namespace zandrel
