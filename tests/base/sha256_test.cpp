/*
 * Checks the SHA-256 class against known digests, both in one go and in pieces. Sha256Hex drives a
 * hash through Update, Finish and DigestHex, so the vector tests differ just in text and piece
 * lengths. The last test uses the class directly to interleave two hashes.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

namespace zandrel {

namespace {

// `text` hashed in pieces of the lengths `pieces` gives in turn.
std::string Sha256Hex(const std::string& text, std::initializer_list<std::size_t> pieces = {}) {
    Sha256 hash;
    std::size_t pos = 0;
    for (auto piece = pieces.begin(); pos < text.size();) {
        // Without piece lengths the rest goes in one call. The last piece is cut to what is left.
        const std::size_t length = piece == pieces.end() ? text.size() - pos : std::min(*piece, text.size() - pos);
        EXPECT_TRUE(hash.Update(text.data() + pos, length).ok());
        pos += length;
        // The lengths repeat from the start when used up. At least one must be above zero, or pos
        // would stop advancing and the loop would not end.
        if (piece != pieces.end() && ++piece == pieces.end()) piece = pieces.begin();
    }
    Sha256::Digest digest{};
    const Status finished = hash.Finish(digest);
    EXPECT_TRUE(finished.ok()) << finished.message();
    return DigestHex(digest);
}

// The standard's own examples.
TEST(Sha256Test, StandardVectors) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in one 64-byte block for the padding byte and the 8-byte length
    // (56 + 1 + 8 = 65), so a second block is needed.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(
        Sha256Hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
                  "mnopqrstnopqrstu"),
        "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
}

// A million 'a' fed in pieces that straddle the 64-byte blocks in every way.
TEST(Sha256Test, PiecesOfAnyLengthGiveTheSameDigest) {
    const std::string million(1000000, 'a');
    const std::string expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    EXPECT_EQ(Sha256Hex(million), expected);
    EXPECT_EQ(Sha256Hex(million, {1}), expected);
    // 63 and 1 fill a block exactly, and 0 is an empty update. One round is 4349 bytes, 61 more
    // than a multiple of 64, so each round begins at a different block offset from the one before.
    EXPECT_EQ(Sha256Hex(million, {63, 1, 0, 65, 127, 4093}), expected);
    EXPECT_EQ(Sha256Hex(million, {999999}), expected);
}

TEST(Sha256Test, HashesAreIndependent) {
    Sha256 first;
    Sha256 second;
    ASSERT_TRUE(first.Update("ab", 2).ok());
    ASSERT_TRUE(second.Update("a", 1).ok());
    ASSERT_TRUE(first.Update("c", 1).ok());
    Sha256::Digest one{};
    Sha256::Digest two{};
    ASSERT_TRUE(first.Finish(one).ok());
    ASSERT_TRUE(second.Finish(two).ok());
    EXPECT_EQ(DigestHex(one), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DigestHex(two), "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb");
}

}  // namespace

}  // namespace zandrel
