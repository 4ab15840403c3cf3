#pragma once

namespace zandrel {

// The system's own words for an image path that is a folder and for a missing folder.
#ifdef _WIN32
inline constexpr char kFolderReason[] = "names a folder, not a file";
inline constexpr char kMissingFolderReason[] = "Path not found";
#else
inline constexpr char kFolderReason[] = "Is a directory";
inline constexpr char kMissingFolderReason[] = "No such file or directory";
#endif

}  // namespace zandrel
