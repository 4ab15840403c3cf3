#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

// Inflates `compressed` as one gzip member with zlib, which checks the
// trailer's CRC-32 and length; fails when anything follows the member.
::testing::AssertionResult InflateSingleMember(const std::string& compressed, std::string& plain);

// Data of the kinds a payload holds.
std::string IncompressibleBytes(std::size_t count, unsigned seed = 1);
std::string TextBytes(std::size_t count, unsigned seed = 1);
// Random bytes that repeat every `period` bytes: compressible only through
// references that reach back across a block boundary.
std::string RepeatingBytes(std::size_t count, std::size_t period, unsigned seed = 1);

}  // namespace zandrel
