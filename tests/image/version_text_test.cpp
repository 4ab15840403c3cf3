#include "image/version_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct VersionCase {
    std::string text;
    std::vector<std::string> parts;
    bool result;
    std::vector<std::int32_t> numbers;
};

std::ostream& operator<<(std::ostream& out, const VersionCase& c) { return out << '"' << c.text << '"'; }

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, SplitsAndConverts) {
    const VersionCase& c = GetParam();

    std::vector<std::string> parts;
    SplitString(c.text, ".", parts);
    EXPECT_THAT(parts, ElementsAreArray(c.parts));

    // Start from stale numbers: they must be discarded on either outcome.
    std::vector<std::int32_t> numbers = {9, 9, 9, 9};
    EXPECT_EQ(ParseVersionText(c.text, numbers), c.result);
    EXPECT_THAT(numbers, ElementsAreArray(c.numbers));
}

INSTANTIATE_TEST_SUITE_P(
    VersionTable, VersionTextTest,
    ::testing::Values(
        VersionCase{"1.2.3.4", {"1", "2", "3", "4"}, true, {1, 2, 3, 4}},
        VersionCase{"1..2.3", {"1", "", "2", "3"}, true, {1, 0, 2, 3}},
        VersionCase{".1.2.3", {"", "1", "2", "3"}, true, {0, 1, 2, 3}},
        VersionCase{"1.2.3.4.", {"1", "2", "3", "4", ""}, false, {}},
        VersionCase{"1.2.3", {"1", "2", "3"}, false, {}},
        VersionCase{"", {""}, false, {}},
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
    EXPECT_TRUE(ParseVersionText(std::string("1.2.3.4\0.5", 10), numbers));
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4));
}

TEST(SaturatingAtoiTest, ConvertsAsThePlatformAtoi) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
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
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(SaturatingAtoi(c.text), c.value);
    }
}

TEST(SplitStringTest, EmptyDelimiterSetGivesWholeText) {
    std::vector<std::string> parts;
    SplitString("1.2,3", "", parts);
    EXPECT_THAT(parts, ElementsAre("1.2,3"));
}

TEST(SplitStringTest, CutsAtAnyDelimiterByte) {
    std::vector<std::string> parts;
    SplitString(",a;b;,c,", ",;", parts);
    EXPECT_THAT(parts, ElementsAre("", "a", "b", "", "c", ""));
}

TEST(SplitStringTest, AppendsAfterExistingParts) {
    std::vector<std::string> parts = {"kept"};
    SplitString("x.y", ".", parts);
    EXPECT_THAT(parts, ElementsAre("kept", "x", "y"));
}

}  // namespace
