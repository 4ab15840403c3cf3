/*
 * Measures CRC-32 throughput over the same pseudo-random bytes in two ways: one call for the whole
 * buffer, and a running checksum carried through 64 KiB pieces. Comparing the two at equal sizes
 * shows what the splitting costs. The buffers are filled before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "image/crc32.h"

namespace zandrel {

namespace {

std::vector<std::uint8_t> RandomBuffer(std::size_t length) {
    std::mt19937 generator(42);
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

// The whole buffer in one call.
void BM_Crc32(benchmark::State& state) {
    const std::vector<std::uint8_t> buffer = RandomBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Keeps the compiler from dropping a checksum nobody reads.
        benchmark::DoNotOptimize(Crc32(buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// In pieces of about the size the compressor hands out, as an image is
// checksummed while it is written.
void BM_Crc32InPieces(benchmark::State& state) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::vector<std::uint8_t> buffer = RandomBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Restarts at 0 in each iteration; within one, every piece continues from the previous
        // result.
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < buffer.size(); at += kPiece) {
            // The last piece may be shorter; 1 MiB divides evenly into 16.
            crc = Crc32Continue(crc, buffer.data() + at, std::min(kPiece, buffer.size() - at));
        }
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_Crc32)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32InPieces)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace zandrel
