/*
 * Checks the parallel gzip compressor from the outside: plain bytes go in through Write, Finish
 * ends the stream, and a sink receives the output. Compress wraps that cycle and DataOfKind
 * supplies inputs of differing compressibility. The results are inflated with zlib, parsed a
 * second time by ReadGzipMember, or compared byte for byte across thread counts and piece sizes.
 * The tests at the end drive the compressor directly to cover a failing sink, destruction before
 * Finish, and a Write after it.
 */
#include "payload/parallel_gzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gzip_stream.h"
#include "payload/gzip_member.h"

namespace zandrel {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

struct Compressed {
    Status status = Status::Ok();
    std::string bytes;
};

// Feeds `plain` in pieces of `piece` bytes, as libarchive's client calls would.
Compressed Compress(const std::string& plain, unsigned jobs, std::size_t piece = 10240,
                    std::size_t blockSize = kBlock) {
    Compressed result;
    // Declared after the result its sink appends to, so it is destroyed first, while that buffer
    // still exists.
    ParallelGzip gzip(
        [&result](const std::uint8_t* data, std::size_t length) {
            result.bytes.append(reinterpret_cast<const char*>(data), length);
            return Status::Ok();
        },
        GzipSettings{jobs, blockSize});
    // Empty input makes no Write call at all, so Finish alone must then produce a whole member.
    for (std::size_t at = 0; at < plain.size() && result.status.ok(); at += piece) {
        result.status = gzip.Write(plain.data() + at, std::min(piece, plain.size() - at));
    }
    // Skipped after a failed Write, which keeps that first failure as the status returned.
    if (result.status.ok()) result.status = gzip.Finish();
    return result;
}

std::string DataOfKind(char kind, std::size_t size) {
    switch (kind) {
        case 'r':
            return IncompressibleBytes(size, 7);
        case 't':
            return TextBytes(size, 7);
        case 'p':
            // A period of 20000 lies within deflate's 32 KiB window, so a block's first bytes can
            // refer back to the block before.
            return RepeatingBytes(size, 20000, 7);
        default:
            return std::string(size, '\0');
    }
}

TEST(ParallelGzipTest, EverySizeAndKindRoundTripsAsOneMember) {
    // One byte either side of a block boundary, and 471097 bytes: seven full blocks and a part of
    // an eighth.
    const std::size_t sizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, 7 * kBlock + 12345};
    for (const char kind : {'r', 't', 'p', 'z'}) {
        for (const std::size_t size : sizes) {
            const std::string plain = DataOfKind(kind, size);
            std::string reference;
            for (const unsigned jobs : {1u, 2u, 5u}) {
                SCOPED_TRACE(std::string("kind ") + kind + ", size " + std::to_string(size) + ", jobs " +
                             std::to_string(jobs));
                const Compressed compressed = Compress(plain, jobs);
                ASSERT_TRUE(compressed.status.ok()) << compressed.status.message();
                std::string inflated;
                ASSERT_TRUE(InflateSingleMember(compressed.bytes, inflated));
                EXPECT_TRUE(inflated == plain);

                // A second, separate parse; the plus one keeps the last argument above zero for
                // the empty input.
                const GzipMember member = ReadGzipMember(reinterpret_cast<const std::uint8_t*>(compressed.bytes.data()),
                                                         compressed.bytes.size(), plain.size() + 1);
                EXPECT_EQ(member.end, GzipMemberEnd::Reached) << member.problem;
                EXPECT_TRUE(member.crcMatches());
                EXPECT_TRUE(member.lengthMatches());
                EXPECT_EQ(member.bytesAfter, 0u);

                // The number of threads never shows in the bytes.
                if (reference.empty()) reference = compressed.bytes;
                EXPECT_TRUE(compressed.bytes == reference);
            }
        }
    }
}

TEST(ParallelGzipTest, HeaderCarriesNoTimeAndNoName) {
    const std::string bytes = Compress("x", 2).bytes;
    ASSERT_GE(bytes.size(), 10u);
    // The length is given because the text holds zero bytes: without it the string would stop
    // after three characters.
    const std::string expected("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    EXPECT_EQ(bytes.substr(0, 10), expected);
}

TEST(ParallelGzipTest, HowTheInputIsCutDoesNotShowInTheBytes) {
    const std::string plain = TextBytes(3 * kBlock + 99);
    const std::string reference = Compress(plain, 3).bytes;
    // The last piece size, 131077, spans more than two blocks in one Write, while 1 takes 65536
    // calls to fill a block.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{513}, kBlock, 2 * kBlock + 5}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(Compress(plain, 3, piece).bytes == reference);
    }
}

// Primed with the bytes before it, no block starts cold, so the stream is
// hardly larger than zlib's own in one piece.
TEST(ParallelGzipTest, SizeStaysCloseToSingleStreamZlib) {
    std::string plain;
    for (unsigned part = 0; part < 8; ++part) {
        plain += TextBytes(400000, part) + RepeatingBytes(300000, 20000, part) + IncompressibleBytes(100000, part) +
                 std::string(50000, 'z');
    }
    // Goes in as the buffer's capacity and comes back as the length used; compressBound makes the
    // capacity enough for any input of this size.
    uLongf zlibSize = compressBound(static_cast<uLong>(plain.size()));
    std::vector<Bytef> zlibBytes(zlibSize);
    ASSERT_EQ(compress2(zlibBytes.data(), &zlibSize, reinterpret_cast<const Bytef*>(plain.data()),
                        static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    const Compressed ours = Compress(plain, 2, 10240, 128 * 1024);
    ASSERT_TRUE(ours.status.ok());
    // compress2 adds a 6-byte zlib wrapper, gzip an 18-byte one.
    const double ratio = static_cast<double>(ours.bytes.size() - 18) / static_cast<double>(zlibSize - 6);
    EXPECT_LT(ratio, 1.005) << ours.bytes.size() << " bytes against zlib's " << zlibSize;
}

TEST(ParallelGzipTest, OutputFailureEndsTheRunAndStaysReported) {
    // Incompressible data keeps the output coming: a run with fewer than six sink calls would
    // never reach failing call 5 and would end well.
    const std::string plain = IncompressibleBytes(20 * kBlock);
    for (const unsigned jobs : {1u, 4u}) {
        for (const int failingCall : {0, 1, 5}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", call " + std::to_string(failingCall));
            int calls = 0;
            const Status diskFull =
                Failure::System(FailureKind::WriteTemporary, Action::WriteArchive, "out.tar.gz", "disk full");
            ParallelGzip gzip(
                [&calls, failingCall, &diskFull](const std::uint8_t*, std::size_t) {
                    return calls++ == failingCall ? diskFull : Status::Ok();
                },
                GzipSettings{jobs, kBlock});
            Status status = Status::Ok();
            // 20 blocks are 1310720 bytes, exactly 128 pieces of 10240, so the fixed length never
            // reads past the end.
            for (std::size_t at = 0; at < plain.size() && status.ok(); at += 10240) {
                status = gzip.Write(plain.data() + at, 10240);
            }
            // The failure may surface in a Write or only here; the test accepts either.
            if (status.ok()) status = gzip.Finish();
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.message(), diskFull.message());
            // Nothing more goes out once it failed.
            const int callsAtFailure = calls;
            EXPECT_EQ(gzip.Write("x", 1).message(), diskFull.message());
            EXPECT_EQ(gzip.Finish().message(), diskFull.message());
            EXPECT_EQ(calls, callsAtFailure);
        }
    }
}

TEST(ParallelGzipTest, AbandonedMidStreamStopsItsThreads) {
    // Leaving without Finish, with blocks queued, must neither hang nor leak.
    const std::string plain = TextBytes(30 * kBlock);
    ParallelGzip gzip([](const std::uint8_t*, std::size_t) { return Status::Ok(); }, GzipSettings{3, kBlock});
    ASSERT_TRUE(gzip.Write(plain.data(), plain.size()).ok());
}

TEST(ParallelGzipTest, DataAfterTheEndIsRefused) {
    ParallelGzip gzip([](const std::uint8_t*, std::size_t) { return Status::Ok(); }, GzipSettings{1, kBlock});
    // Finish without a Write before it is valid and must succeed.
    ASSERT_TRUE(gzip.Finish().ok());
    EXPECT_FALSE(gzip.Write("x", 1).ok());
}

}  // namespace

}  // namespace zandrel
