/*
 * Takes the top byte of each step of a 32-bit linear congruential generator, so equal seeds give
 * equal bytes.
 */
#include "support/temp_folder.h"

#include <cstdint>

namespace zandrel {

std::string PatternBytes(std::size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace zandrel
