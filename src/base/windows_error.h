#pragma once

#include <string>

namespace zandrel {

// The system's own words for a Windows error code (GetLastError), in
// UTF-8, without the line end the system appends.
std::string WindowsErrorText(unsigned long code);

}  // namespace zandrel
