#pragma once

#include <optional>
#include <string>

namespace zandrel {

// `path` (narrow, in the active code page) in the extended-length form the
// system's wide calls take as it is: "\\?\C:\dir\name" or
// "\\?\UNC\server\share\dir\name". In that form no path is too long for
// MAX_PATH (260 characters), and a name that ends in dots or spaces, or
// that reads as a device such as "nul", names that very file: the usual
// path rules would drop the dots and spaces, and so reach a neighbour.
//
// Otherwise the path means what Windows makes of it: "/" separates like
// "\", empty and "." components go, ".." goes back one folder, and a
// relative path starts at the current folder (of its drive, for "X:name").
// A bare drive "X:" is that drive's root, as the folder picker gives it,
// not the drive's current folder. A path already in the "\\?\" or "\\.\"
// form is kept. None when the text is not valid UTF-8
// or the current folder is unknown.
std::optional<std::wstring> ExtendedLengthPath(const std::string& path);

// The reason given for a path ExtendedLengthPath cannot convert.
inline constexpr char kPathNotUtf8[] = "the path is not valid UTF-8";

}  // namespace zandrel
