/*
 * Computes SHA-256 through libcrypto's EVP interface, one context per object. The first failure of
 * any step is stored in the state, and every later step returns it before touching the context, so
 * a context that is null or broken is not used.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>

#include "base/sha256.h"

namespace zandrel {

namespace {

// libcrypto's words for its latest error, or `call` alone when it left none.
Status CryptoFailure(const char* call) {
    std::string reason = call;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason += ": ";
        reason += text;
    }
    // Empties what is left of this thread's error queue, so that a later failure is not told in
    // stale words.
    ERR_clear_error();
    return Failure::Digest(std::move(reason));
}

}  // namespace

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
    Status failure = Status::Ok();
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr) {
        state_->failure = CryptoFailure("EVP_MD_CTX_new");
    } else if (EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        state_->failure = CryptoFailure("EVP_DigestInit_ex");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->context);
}

Status Sha256::Update(const void* data, std::size_t length) {
    if (!state_->failure.ok()) return state_->failure;
    // An empty piece never reaches libcrypto, so null data with length 0 is accepted.
    if (length != 0 && EVP_DigestUpdate(state_->context, data, length) != 1) {
        state_->failure = CryptoFailure("EVP_DigestUpdate");
    }
    return state_->failure;
}

Status Sha256::Finish(Digest& digest) {
    if (!state_->failure.ok()) return state_->failure;
    unsigned int length = 0;
    // The digest must fill the array exactly, all 32 bytes.
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
        state_->failure = CryptoFailure("EVP_DigestFinal_ex");
    }
    return state_->failure;
}

}  // namespace zandrel
