/*
 * Checks what DecodeUtf8 returns for single sequences and for positions inside a longer text. A
 * parameterized test takes one row of a table at a time and compares the length, the code point
 * and the well-formedness that come back. The instantiation supplies the rows and turns each
 * description into the name of its test. A plain test then covers the start position and the end
 * of the text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace zandrel {

namespace {

struct DecodeCase {
    const char* what;
    // A std::string and not a C string, since the row "nul" holds a zero byte that would end a C
    // string at once.
    std::string bytes;
    std::size_t length;  // 0: not the shape of a sequence
    // Compared only where length is not 0; the rows without a shape just fill in 0.
    char32_t codePoint;
    bool wellFormed;
};

// The shape (lead and continuation bytes) and the rules of UTF-8 apart: the
// dialog's line breaking keeps an overlong form as one character, the
// terminal escaping and the template's UTF-16 take only well-formed ones.
class DecodeUtf8Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, GivesShapeCodePointAndWellFormedness) {
    const DecodeCase& c = GetParam();
    const Utf8Sequence sequence = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(sequence.length, c.length);
    if (c.length != 0) {
        EXPECT_EQ(static_cast<std::uint32_t>(sequence.codePoint), static_cast<std::uint32_t>(c.codePoint));
    }
    EXPECT_EQ(sequence.wellFormed, c.wellFormed);
}

// Lead F5 shows how shape and rules part: its low three bits are 5, and 5 << 18 gives 0x140000, so
// the length is 4 but the sequence is not well-formed. In the last row the literal is split
// because a hex escape takes every hex digit that follows, so "\xC3A" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(Sequences, DecodeUtf8Test,
                         testing::Values(DecodeCase{"ascii", "A", 1, U'A', true},
                                         DecodeCase{"nul", std::string(1, '\0'), 1, 0, true},
                                         DecodeCase{"two bytes", "\xC3\xA9", 2, 0xE9, true},
                                         DecodeCase{"three bytes", "\xE9\x95\x9C", 3, 0x955C, true},
                                         DecodeCase{"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600, true},
                                         DecodeCase{"highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, true},
                                         DecodeCase{"overlong nul", "\xC0\x80", 2, 0, false},
                                         DecodeCase{"overlong slash", "\xE0\x80\xAF", 3, 0x2F, false},
                                         DecodeCase{"surrogate", "\xED\xA0\x80", 3, 0xD800, false},
                                         DecodeCase{"past U+10FFFF", "\xF4\x90\x80\x80", 4, 0x110000, false},
                                         DecodeCase{"lead F5", "\xF5\x80\x80\x80", 4, 0x140000, false},
                                         DecodeCase{"continuation first", "\x80", 0, 0, false},
                                         DecodeCase{"lead F8", "\xF8\x80\x80\x80\x80", 0, 0, false},
                                         DecodeCase{"cut short", "\xE9\x95", 0, 0, false},
                                         DecodeCase{"ASCII where a continuation belongs",
                                                    "\xC3"
                                                    "A",
                                                    0, 0, false}),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // GoogleTest takes only ASCII letters, digits and underscores in
                             // these names, so "past U+10FFFF" becomes "past_U_10FFFF". Two
                             // descriptions must not become the same name.
                             std::string name;
                             for (const char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Decoding starts where it is told and reads no byte past the text.
TEST(DecodeUtf8, ReadsFromThePositionWithinTheText) {
    // Six bytes: "a" at 0, a whole sequence at 1 to 3, and at 4 a lead byte that calls for three
    // bytes where two are left.
    const std::string text = "a\xE9\x95\x9C\xE9\x95";
    EXPECT_EQ(DecodeUtf8(text, 1).length, 3u);
    EXPECT_EQ(DecodeUtf8(text, 1).codePoint, U'\x955C');
    EXPECT_EQ(DecodeUtf8(text, 4).length, 0u);
    // The view ends after two bytes of the sequence, but the third still follows in memory. A
    // decoder that looked past the view would find it and return 3.
    EXPECT_EQ(DecodeUtf8(std::string_view(text).substr(0, 3), 1).length, 0u);
}

}  // namespace

}  // namespace zandrel
