#pragma once

#include <string_view>

namespace zandrel {

// What a run appends to the image path to name its temporary file.
inline constexpr std::string_view kTemporarySuffix = "tmp~";

}  // namespace zandrel
