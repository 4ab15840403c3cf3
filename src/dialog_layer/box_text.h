#pragma once

#include <string>

namespace zandrel {

// Only standard types here: the backends' sources that include the
// toolkit's or the system's headers use it as well.

// How wide a line of a message box may be, in columns: one for a Latin
// letter, two for a Chinese character. Some 400 pixels in the dialog font.
inline constexpr int kBoxLineColumns = 64;

// `text` in lines of at most `columns`, for a message box: the system's box
// grows as wide as the longest line it cannot break, and a reason naming a
// long path would reach past the screen, caption and icon with it. A line
// ends at a line end of the text, after a blank (which goes), after a path
// separator, or next to a Chinese character (but never before a closing
// mark such as "：" or after an opening one); inside a name only when the
// name alone is longer than a line. The characters stay as they were.
std::string WrappedForBox(const std::string& text, int columns = kBoxLineColumns);

}  // namespace zandrel
