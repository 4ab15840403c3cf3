#pragma once

#include <cstdint>

// CRC-32 of gzip and PNG (reflected polynomial 0xEDB88320); an empty range gives 0.
std::uint32_t Crc32(const void* data, std::uint32_t length);
