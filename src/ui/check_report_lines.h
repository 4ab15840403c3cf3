#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reader/image_reader.h"

namespace zandrel {

// The Chinese name the check window gives a check of the image reader;
// a name it does not know is shown as it stands, escaped.
std::string CheckNameText(std::string_view name);
// "通过", "失败", "未检查", "警告".
std::string VerdictText(CheckVerdict verdict);

// What the check found, in Chinese: composed from the report's fields, or a
// phrase of the check and its verdict followed by the names read from the
// image, escaped. The reader's English detail is the command-line tool's.
std::string CheckDetailText(const ImageReport& report, const ImageCheck& check);

// The lines of the check window for the image at `path`: the image and its
// length, the version numbers and text, the outcome, one line per check and
// one per entry of the payload. Whatever was read from the file is escaped
// as the command-line tool escapes it, so that every line shows on its own.
std::vector<std::string> CheckReportLines(const std::string& path, const ImageReport& report);

}  // namespace zandrel
