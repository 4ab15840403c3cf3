#pragma once

#include <ostream>
#include <string_view>

#include "base/text_escape.h"

namespace zandrel {

// Writes "zandrel-image: " and `message`, escaped for a terminal, as one line.
void PrintMessage(std::ostream& err, std::string_view message);

}  // namespace zandrel
