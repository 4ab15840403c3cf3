#pragma once

namespace zandrel {

// The separator of file-system paths on this platform.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace zandrel
