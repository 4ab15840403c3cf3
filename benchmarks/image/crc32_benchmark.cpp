#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/crc32.h"

namespace {

std::vector<std::uint8_t> RandomBuffer(std::size_t length) {
    std::mt19937 generator(42);
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

// Ours: one table, each byte waits on the one before.
void BM_Crc32(benchmark::State& state) {
    const std::vector<std::uint8_t> buffer = RandomBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crc32(buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// zlib's crc32 on the same buffer, for comparison.
void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<std::uint8_t> buffer = RandomBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            crc32(crc32(0L, Z_NULL, 0), buffer.data(), static_cast<uInt>(buffer.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_Crc32)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
