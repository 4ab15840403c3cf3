#pragma once

#include <ostream>
#include <string>

#include "reader/image_reader.h"

namespace zandrel {

// The report of `zandrel-image info`, for people and for programs.
void PrintReportText(const std::string& path, const ImageReport& report, std::ostream& out);
void PrintReportJson(const std::string& path, const ImageReport& report, std::ostream& out);

// "header CRC, data CRC" and the like: the checks that did not pass.
std::string UnpassedChecks(const ImageReport& report);
// The same for the checks that ended with a warning.
std::string WarningChecks(const ImageReport& report);

}  // namespace zandrel
