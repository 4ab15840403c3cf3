#include <gtest/gtest.h>

#include "base/text.h"

namespace zandrel {

namespace {

// Permission bits as the checks and the listing show them.
TEST(Octal, GivesAtLeastFourDigits) {
    EXPECT_EQ(Octal(0644), "0644");
    EXPECT_EQ(Octal(0), "0000");
    EXPECT_EQ(Octal(04755), "4755");
    EXPECT_EQ(Octal(0100644), "100644");
    EXPECT_EQ(Octal(0xFFFFFFFFu), "37777777777");
}

}  // namespace

}  // namespace zandrel
