#pragma once

namespace zandrel {

// Exit codes of zandrel-image.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no image written, or the image is not sound
inline constexpr int kExitUsage = 2;    // bad command line, or a file that cannot be read
// For diff: the images differ (1); either cannot be read or is not sound (2).
inline constexpr int kExitDiffers = 1;
inline constexpr int kExitDamaged = 2;

}  // namespace zandrel
