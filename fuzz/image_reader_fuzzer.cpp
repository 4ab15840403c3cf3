// libFuzzer target: any bytes, read back as an image and reported the way
// `zandrel-image info` reports them. An input that starts with 'T' is instead
// a tar archive that is gzip-compressed here before it is listed, so that
// mutations reach the tar headers rather than break the deflate stream.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "cli/info_report.h"
#include "reader/image_reader.h"

namespace zandrel {

namespace {

std::vector<std::uint8_t> Gzip(const std::uint8_t* data, std::size_t size) {
    z_stream stream{};
    // 16 + 15: a gzip wrapper around a deflate stream with a 32 KiB window.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, size));
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Tighter bounds than the tool's, so that a run that merely reaches a
    // bound stays fast; the bounds themselves are what is being tested.
    PayloadLimits limits;
    limits.maxEntries = 4096;
    limits.maxNameBytes = 1 << 20;
    limits.maxUnpackedBytes = 64ull << 20;

    if (size > 0 && data[0] == 'T') {
        const std::vector<std::uint8_t> payload = Gzip(data + 1, size - 1);
        ListPayload(payload.data(), payload.size(), limits);
        return 0;
    }

    const ImageReport report = InspectImage(data, size, limits);
    std::ostringstream text;
    PrintReportText("fuzz", report, text);
    PrintReportJson("fuzz", report, text);
    return 0;
}

}  // namespace zandrel
