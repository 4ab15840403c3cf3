/*
 * Checks how version text is cut into parts, turned into four signed 32-bit numbers, and reported
 * on when a number differs from what was written. One table of cases drives both SplitString and
 * ParseVersionText, so a row shows the parts and the numbers that come of the same text. The other
 * tests take the steps alone: SaturatingAtoi on a single part, the messages of
 * VersionTextProblems, and SplitString with other delimiter sets. No state passes between tests,
 * as each one makes its own output vectors.
 */
#include "image/version_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One row of the table: `parts` is `text` cut at ".", and `numbers` holds four values when
// `result` is true and is empty when it is false.
struct VersionCase {
    std::string text;
    std::vector<std::string> parts;
    bool result;
    std::vector<std::int32_t> numbers;
};

// GoogleTest picks this up by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase. Without it a failing row would be shown as raw bytes instead of its text.
std::ostream& operator<<(std::ostream& out, const VersionCase& c) {
    return out << '"' << c.text << '"';
}

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, SplitsAndConverts) {
    const VersionCase& c = GetParam();

    // Has to start empty, because SplitString appends to what the vector already holds.
    std::vector<std::string> parts;
    SplitString(c.text, ".", parts);
    EXPECT_THAT(parts, ElementsAreArray(c.parts));

    // Start from stale numbers: they must be discarded on either outcome.
    std::vector<std::int32_t> numbers = {9, 9, 9, 9};
    EXPECT_EQ(ParseVersionText(c.text, numbers), c.result);
    EXPECT_THAT(numbers, ElementsAreArray(c.numbers));
}

// The count of parts decides the result, not what they contain. "1..2.3" passes, since its empty
// second part counts and becomes 0, while "1.2.3.4." fails because the last dot opens a fifth,
// empty part. Empty text is one empty part, so it fails too. Within a part, leading space and one
// sign are accepted and a suffix is dropped, which turns " 7.+8.-9.10rc" into 7, 8, -9, 10.
INSTANTIATE_TEST_SUITE_P(
    VersionTable, VersionTextTest,
    ::testing::Values(VersionCase{"1.2.3.4", {"1", "2", "3", "4"}, true, {1, 2, 3, 4}},
                      VersionCase{"1..2.3", {"1", "", "2", "3"}, true, {1, 0, 2, 3}},
                      VersionCase{".1.2.3", {"", "1", "2", "3"}, true, {0, 1, 2, 3}},
                      VersionCase{"1.2.3.4.", {"1", "2", "3", "4", ""}, false, {}},
                      VersionCase{"1.2.3", {"1", "2", "3"}, false, {}}, VersionCase{"", {""}, false, {}},
                      VersionCase{"...", {"", "", "", ""}, true, {0, 0, 0, 0}},
                      VersionCase{"1.2.3.4.5", {"1", "2", "3", "4", "5"}, false, {}},
                      VersionCase{"1,2,3,4", {"1,2,3,4"}, false, {}},
                      VersionCase{"a.b.c.d", {"a", "b", "c", "d"}, true, {0, 0, 0, 0}},
                      VersionCase{" 7.+8.-9.10rc", {" 7", "+8", "-9", "10rc"}, true, {7, 8, -9, 10}},
                      VersionCase{"1.2.3.99999999999", {"1", "2", "3", "99999999999"}, true, {1, 2, 3, 2147483647}},
                      VersionCase{"-1.-2147483648.2147483647.-99999999999",
                                  {"-1", "-2147483648", "2147483647", "-99999999999"},
                                  true,
                                  {-1, INT32_MIN, INT32_MAX, INT32_MIN}}));

TEST(ParseVersionTextTest, TextEndsAtItsFirstNul) {
    std::vector<std::int32_t> numbers;
    // The length of 10 is passed because a std::string built from the bare literal would itself
    // stop at the NUL. If parsing went on past it, ".5" would add a fifth part and the result
    // would be false.
    EXPECT_TRUE(ParseVersionText(std::string("1.2.3.4\0.5", 10), numbers));
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4));
}

TEST(SaturatingAtoiTest, ConvertsAsThePlatformAtoi) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // The rules shown are: skip white space, take at most one sign, then read decimal digits up to
    // the first other character. No digits at that point gives 0, as in "+-1" and "- 1", and
    // "0x10" stops at the "x". Values out of range clamp to the nearer limit. Overflow must be
    // judged by value and not by length, since thirty digits with leading zeros still give
    // 2147483647.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {" \t\n\v\f\r-12", -12},
        {"+5", 5},
        {"12abc", 12},
        {"1 2", 1},
        {"", 0},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"0x10", 0},
        {"x1", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"000000000000000000002147483647", INT32_MAX},
        {"99999999999999999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        // All cases run in one test, so the trace is what tells which text failed.
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(SaturatingAtoi(c.text), c.value);
    }
}

TEST(VersionTextProblemsTest, SaysWhichNumbersTheHeaderDoesNotCarryAsWritten) {
    struct Case {
        std::string text;
        // In the order of the parts, since ElementsAreArray compares position by position; empty
        // when the numbers are carried as written.
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"1.2.3.4", {}},
        {"+1.-2.007.0", {}},
        {"2147483647.-2147483648.+2147483647.00000000000000000002147483647", {}},
        {std::string("1.2.3.4\0.5", 9), {}},
        {"1.b.3.4", {"version part 2 \"b\" is not a plain decimal number; the header carries 1.0.3.4"}},
        {"a.b.c.d",
         {"version part 1 \"a\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 2 \"b\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 3 \"c\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 4 \"d\" is not a plain decimal number; the header carries 0.0.0.0"}},
        {"1..2.3", {"version part 2 \"\" is not a plain decimal number; the header carries 1.0.2.3"}},
        {"...",
         {"version part 1 \"\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 2 \"\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 3 \"\" is not a plain decimal number; the header carries 0.0.0.0",
          "version part 4 \"\" is not a plain decimal number; the header carries 0.0.0.0"}},
        // Full-width digits look like numbers but are not ASCII.
        {"\uFF11.2.3.4", {"version part 1 \"\uFF11\" is not a plain decimal number; the header carries 0.2.3.4"}},
        // White space before or after, a lone sign, a sign after another, a suffix, hex.
        {" 7.8 .+.+-1",
         {"version part 1 \" 7\" is not a plain decimal number; the header carries 7.8.0.0",
          "version part 2 \"8 \" is not a plain decimal number; the header carries 7.8.0.0",
          "version part 3 \"+\" is not a plain decimal number; the header carries 7.8.0.0",
          "version part 4 \"+-1\" is not a plain decimal number; the header carries 7.8.0.0"}},
        {"10rc.0x10.1e3.1",
         {"version part 1 \"10rc\" is not a plain decimal number; the header carries 10.0.1.1",
          "version part 2 \"0x10\" is not a plain decimal number; the header carries 10.0.1.1",
          "version part 3 \"1e3\" is not a plain decimal number; the header carries 10.0.1.1"}},
        {"1.2.3.2147483648",
         {"version part 4 \"2147483648\" is beyond the signed 32-bit range; the header carries 1.2.3.2147483647"}},
        {"-2147483649.+99999999999999999999.0.0",
         {"version part 1 \"-2147483649\" is beyond the signed 32-bit range; the header carries "
          "-2147483648.2147483647.0.0",
          "version part 2 \"+99999999999999999999\" is beyond the signed 32-bit range; the header carries "
          "-2147483648.2147483647.0.0"}},
        // One reason per part: the first that applies.
        {"1.2.3.99999999999x",
         {"version part 4 \"99999999999x\" is not a plain decimal number; the header carries 1.2.3.2147483647"}},
        {"1.2.3",
         {"the version text \"1.2.3\" does not have four parts separated by \".\"; the image carries version "
          "0.0.0.0"}},
        {"", {"the version text \"\" does not have four parts separated by \".\"; the image carries version 0.0.0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_THAT(VersionTextProblems(c.text), ElementsAreArray(c.problems));
    }
}

TEST(SplitStringTest, EmptyDelimiterSetGivesWholeText) {
    std::vector<std::string> parts;
    // With no delimiters nothing can match, so even the "." and "," stay inside the single part.
    SplitString("1.2,3", "", parts);
    EXPECT_THAT(parts, ElementsAre("1.2,3"));
}

TEST(SplitStringTest, CutsAtAnyDelimiterByte) {
    std::vector<std::string> parts;
    // Each delimiter byte cuts on its own and runs are not merged: the five delimiters here give
    // six parts, with empty ones at both ends and between ";" and ",".
    SplitString(",a;b;,c,", ",;", parts);
    EXPECT_THAT(parts, ElementsAre("", "a", "b", "", "c", ""));
}

TEST(SplitStringTest, AppendsAfterExistingParts) {
    // Unlike ParseVersionText, which discards earlier numbers, SplitString keeps earlier contents,
    // so a caller reusing a vector must clear it first.
    std::vector<std::string> parts = {"kept"};
    SplitString("x.y", ".", parts);
    EXPECT_THAT(parts, ElementsAre("kept", "x", "y"));
}

}  // namespace

}  // namespace zandrel
