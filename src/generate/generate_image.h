#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_format.h"
#include "image/status.h"
#include "payload/source_entry.h"

// Everything one image needs, as the dialog or the command line collected it.
struct GenerateRequest {
    std::string imagePath;
    std::string versionText;                  // stored in "./user_ver" as typed
    std::vector<std::int32_t> versionNumbers; // four numbers, or none (the header then carries zeros)
    std::vector<SourceEntry> entries;
};

// What a successful run produced.
struct GenerateSummary {
    std::size_t entryCount = 0;  // file entries, "./user_ver" not counted
    std::int64_t payloadLength = 0;
    std::int32_t imageLength = 0;
    std::int32_t version[kVersionCount] = {};
    std::uint32_t headerCrc = 0;
    std::uint32_t dataCrc = 0;
};

// Writes the image file at request.imagePath. The payload goes to the image
// path followed by "tmp~", which is gone again when this returns. The image
// path is replaced only by a complete image: after a failure it is exactly
// as it was.
Status GenerateImage(const GenerateRequest& request, GenerateSummary* summary = nullptr);
// The same, consuming the request: its entry list goes on to the payload
// writer without a copy, which counts for trees of many thousand files.
Status GenerateImage(GenerateRequest&& request, GenerateSummary* summary = nullptr);
