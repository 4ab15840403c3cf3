#pragma once

namespace zandrel {

// Exit codes of zandrel-image.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no image written, or the image is not sound
inline constexpr int kExitUsage = 2;    // bad command line, or a file that cannot be read

}  // namespace zandrel
