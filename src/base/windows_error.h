#pragma once

#include <string>

#include "base/status.h"

namespace zandrel {

// The system's own words for a Windows error code (GetLastError), in
// UTF-8, without the line end the system appends.
std::string WindowsErrorText(unsigned long code);
// A Windows error code with the system's words for it.
SystemError WindowsError(unsigned long code);

}  // namespace zandrel
