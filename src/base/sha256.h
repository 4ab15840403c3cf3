#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/status.h"

namespace zandrel {

// SHA-256 from the system's own implementation (libcrypto on Linux, CNG on
// Windows), fed in pieces of any length.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds the next `length` bytes. After a failure every later call
    // returns it again.
    Status Update(const void* data, std::size_t length);
    // The digest of all bytes added; nothing may be added afterwards.
    Status Finish(Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest as 64 lowercase hex digits.
std::string DigestHex(const Sha256::Digest& digest);

}  // namespace zandrel
