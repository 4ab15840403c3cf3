/*
 * Computes SHA-256 through Windows CNG. All objects share one algorithm handle, and each owns a
 * hash object created from it. The first failure stays in the state and is returned by every later
 * call, so Update and Finish never use a hash that was not created.
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>

#include "base/sha256.h"

namespace zandrel {

namespace {

Status CngFailure(const char* call, NTSTATUS status) {
    char text[64];
    // The cast keeps the bit pattern, so a negative status prints as eight digits, such as
    // 0xC0000001.
    std::snprintf(text, sizeof text, ": NTSTATUS 0x%08lX", static_cast<unsigned long>(status));
    return Failure::Digest(std::string(call) + text);
}

// The algorithm is opened once for the process and stays open: opening it
// costs more than hashing a small file.
struct Algorithm {
    Algorithm() { status = BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0); }
    BCRYPT_ALG_HANDLE handle = nullptr;
    NTSTATUS status = 0;
};

const Algorithm& Sha256Algorithm() {
    // Initialized once even when threads race here. A failed opening is remembered too: every
    // later constructor meets the same status.
    static const Algorithm algorithm;
    return algorithm;
}

}  // namespace

struct Sha256::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    Status failure = Status::Ok();
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    const Algorithm& algorithm = Sha256Algorithm();
    if (!BCRYPT_SUCCESS(algorithm.status)) {
        state_->failure = CngFailure("BCryptOpenAlgorithmProvider", algorithm.status);
        return;
    }
    // The system allocates the hash object itself (no buffer given).
    if (const NTSTATUS status = BCryptCreateHash(algorithm.handle, &state_->hash, nullptr, 0, nullptr, 0, 0);
        !BCRYPT_SUCCESS(status)) {
        // Null tells the destructor that there is nothing to destroy.
        state_->hash = nullptr;
        state_->failure = CngFailure("BCryptCreateHash", status);
    }
}

Sha256::~Sha256() {
    if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
}

Status Sha256::Update(const void* data, std::size_t length) {
    if (!state_->failure.ok()) return state_->failure;
    // BCryptHashData takes a ULONG length.
    const auto* bytes = static_cast<const UCHAR*>(data);
    while (length > 0) {
        // At most 1 GiB a turn, so the cast loses nothing: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(length, 1u << 30));
        if (const NTSTATUS status = BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), piece, 0);
            !BCRYPT_SUCCESS(status)) {
            state_->failure = CngFailure("BCryptHashData", status);
            // Earlier pieces are already hashed, but the stored failure keeps Finish from giving
            // out a digest of part of the data.
            break;
        }
        bytes += piece;
        length -= piece;
    }
    return state_->failure;
}

Status Sha256::Finish(Digest& digest) {
    if (!state_->failure.ok()) return state_->failure;
    if (const NTSTATUS status = BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
        !BCRYPT_SUCCESS(status)) {
        state_->failure = CngFailure("BCryptFinishHash", status);
    }
    return state_->failure;
}

}  // namespace zandrel
