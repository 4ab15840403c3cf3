#pragma once

#include <cstddef>

namespace zandrel {

// The most bytes one read or write call is asked to move. Every system's
// count fits it: Linux moves at most about 2 GiB a call, Windows and its C
// runtime count in 32 bits, zlib in its uInt.
inline constexpr std::size_t kMaxIoChunk = std::size_t{1} << 30;

}  // namespace zandrel
