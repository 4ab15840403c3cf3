/*
 * Spells each digest byte as two hex digits, high half first, so 0x3A becomes "3a" in the text.
 */
#include "base/sha256.h"

namespace zandrel {

std::string DigestHex(const Sha256::Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace zandrel
