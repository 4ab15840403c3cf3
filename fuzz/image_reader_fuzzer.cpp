// libFuzzer target: any bytes, read back as an image and reported the way
// `zandrel-image info` reports them.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "cli/info_report.h"
#include "generate/image_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Tighter bounds than the tool's, so that a run that merely reaches a
    // bound stays fast; the bounds themselves are what is being tested.
    PayloadLimits limits;
    limits.maxEntries = 4096;
    limits.maxNameBytes = 1 << 20;
    limits.maxUnpackedBytes = 64ull << 20;

    const ImageReport report = InspectImage(data, size, limits);
    std::ostringstream text;
    PrintReportText("fuzz", report, text);
    PrintReportJson("fuzz", report, text);
    return 0;
}
