#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

// The pieces every message is made of, written one way everywhere.

// `text` in double quotes: how a message names a file.
std::string Quoted(const std::string& text);
// The system's own words for an errno value.
std::string ErrnoText(int error);
// 0x1234ABCD.
std::string Hex32(std::uint32_t value);
// Bytes in hex, a blank between two: "5A 44 52 4C".
std::string HexBytes(const std::uint8_t* bytes, std::size_t count);
// Permission bits in octal, at least four digits: "0644".
std::string Octal(std::uint32_t value);
// An amount of bytes for a person: "512 B", "4.0 KiB", "300.0 MiB", "1.5 GiB".
std::string ByteAmountText(std::uint64_t bytes);

}  // namespace zandrel
