#pragma once

#include <cstddef>
#include <cstdint>

namespace zandrel {

// The bounds of a payload, shared by the side that writes it and the side
// that reads it back: whatever the writer accepts, the reader accepts too.
// They also keep a hostile image from making the reader run or allocate
// without end. A real payload stays far below each of them.
struct PayloadLimits {
    std::size_t maxEntries = 1'000'000;            // "./user_ver" included
    std::size_t maxNameLength = 4096;              // ustar itself holds at most 256
    std::uint64_t maxNameBytes = 256ull << 20;     // all names together
    std::uint64_t maxUnpackedBytes = 16ull << 30;  // the tar stream, decompressed
    std::size_t maxVersionTextLength = 4096;       // of "./user_ver"
};

inline constexpr PayloadLimits kPayloadLimits{};

// The permission bits the writer gives every entry, and no others.
inline constexpr std::uint32_t kEntryPermissions = 0644;

}  // namespace zandrel
