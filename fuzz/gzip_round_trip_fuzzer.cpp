// libFuzzer target: the payload's compressor as a round trip. The first
// bytes of the input choose the thread count, the block size and how the
// rest is cut into writes; the rest is the data. What ParallelGzip writes
// must be ONE gzip member that zlib unpacks to exactly the data, and that
// the image reader's own member check reads whole, CRC and length matching.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "payload/gzip_member.h"
#include "payload/parallel_gzip.h"

namespace zandrel {

namespace {

constexpr std::size_t kSettingsBytes = 5;
constexpr std::size_t kMostBlocks = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& member, std::size_t expected, bool& oneMember) {
    z_stream stream{};
    // 16 + 15: a gzip wrapper only, no zlib or raw stream.
    Check(inflateInit2(&stream, 16 + 15) == Z_OK);
    std::vector<std::uint8_t> out(expected + 1);
    stream.next_in = const_cast<Bytef*>(member.data());
    stream.avail_in = static_cast<uInt>(member.size());
    int code = Z_OK;
    do {
        if (stream.total_out == out.size()) out.resize(out.size() * 2);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        code = inflate(&stream, Z_NO_FLUSH);
    } while (code == Z_OK);
    // The member ends exactly where the output does: nothing after its trailer.
    oneMember = code == Z_STREAM_END && stream.avail_in == 0;
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < kSettingsBytes) return 0;
    GzipSettings settings;
    settings.jobs = 1 + input[0] % 4;
    const std::uint8_t* data = input + kSettingsBytes;
    const std::size_t length = size - kSettingsBytes;
    // Blocks from 1 byte to 64 KiB, each primed with what came before, which
    // is shorter than the window or not; but at most kMostBlocks of them,
    // each a hand-over between threads: more only slow the run down.
    const std::size_t chosen = 1 + (input[1] | (input[2] << 8));
    settings.blockSize = std::max(chosen, (length + kMostBlocks - 1) / kMostBlocks);
    std::uint32_t cuts = input[3] | (input[4] << 8);

    std::vector<std::uint8_t> member;
    {
        ParallelGzip gzip(
            [&member](const std::uint8_t* bytes, std::size_t count) {
                member.insert(member.end(), bytes, bytes + count);
                return Status::Ok();
            },
            settings);
        // Writes of varying length, empty ones included.
        std::size_t done = 0;
        while (done < length) {
            cuts = cuts * 1103515245u + 12345u;
            const std::size_t take = std::min<std::size_t>(length - done, (cuts >> 16) % 1024);
            Check(gzip.Write(data + done, take).ok());
            done += take;
        }
        Check(gzip.Finish().ok());
    }

    bool oneMember = false;
    const std::vector<std::uint8_t> unpacked = Inflate(member, length, oneMember);
    Check(oneMember);
    Check(unpacked.size() == length);
    Check(length == 0 || std::memcmp(unpacked.data(), data, length) == 0);

    const GzipMember read = ReadGzipMember(member.data(), member.size(), length + 1);
    Check(read.end == GzipMemberEnd::Reached);
    Check(read.crcMatches() && read.lengthMatches());
    Check(read.unpackedBytes == length && read.memberBytes == member.size() && read.bytesAfter == 0);
    return 0;
}

}  // namespace zandrel
