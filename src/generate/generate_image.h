#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "generate/image_output.h"
#include "image/image_format.h"
#include "payload/pack_progress.h"
#include "payload/payload_archive.h"
#include "payload/source_entry.h"
#include "payload/source_walk.h"

namespace zandrel {

// Collects the files to pack into `entries`, walking with `options`.
using EntryCollector = std::function<Status(std::vector<SourceEntry>& entries, const WalkOptions& options)>;

// Everything one image needs, as the dialog or the command line collected it.
struct GenerateRequest {
    std::string imagePath;
    std::string versionText;                   // stored in "./user_ver" as typed
    std::vector<std::int32_t> versionNumbers;  // four numbers, or none (the header then carries zeros)
    std::vector<SourceEntry> entries;
    // When given, appends to `entries` once the run owns its temporary file,
    // so that the walk sees the folder as it is and never records that file.
    EntryCollector collect;
    // When given, told when the run owns its temporary file and when no longer.
    TemporaryFileObserver* observer = nullptr;
    // When given, follows the packing and may stop the run; see GenerateImage.
    PackProgress* progress = nullptr;
    // Threads that compress the payload: 0 for one per core, 1 for the calling thread alone.
    unsigned jobs = 0;
    // The order in which `collect` walks each folder.
    EntryOrder order = EntryOrder::Listing;
    // What the payload's entry headers carry besides name, size, type and permissions.
    EntryHeaderFields headers = {};
    // The longest image the run may write, header and trailer counted: the
    // format's limit, or less for a device with less room.
    std::int64_t maxImageLength = kMaxImageLength;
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

// Writes the image file at request.imagePath, or at the file its links
// name. The image is written in one pass into that path followed by kTemporarySuffix,
// which is gone again when this returns: the header's place first, the
// payload as the compressor produces it, the trailer, then the header, once
// the payload's length and checksum are known. Memory stays bounded whatever
// the payload's size. A payload that would make the image longer than
// request.maxImageLength ends the run as soon as it passes that length.
//
// The image path is replaced only by a complete image: after a failure it is
// exactly as it was. A second run on the same image path while one is
// writing fails at once. A stop asked for through request.progress before
// the image is in place ends the run with Status::Cancelled(), leaving
// everything as a failed run does; the stop is seen within one chunk while
// files are packed.
Status GenerateImage(const GenerateRequest& request, GenerateSummary* summary = nullptr);
// The same, consuming the request: its entry list goes on to the payload
// writer without a copy, which counts for trees of many thousand files.
Status GenerateImage(GenerateRequest&& request, GenerateSummary* summary = nullptr);

}  // namespace zandrel
