#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "image/image_format.h"
#include "image/version_text.h"
#include "payload/payload_entries.h"
#include "payload/payload_format.h"
#include "payload/payload_listing.h"

namespace zandrel {

// Reads an image back and checks everything its format promises. Nothing in
// an image is trusted: a truncated, damaged or hostile file yields a report
// with failed checks, never a crash or an unbounded read.

// A Warning notes something a sound image may hold; it counts as passed.
enum class CheckVerdict { Passed, Failed, NotChecked, Warning };

// Names of the checks, in the order a report lists them.
inline constexpr std::string_view kCheckLength = "length";
inline constexpr std::string_view kCheckMagic = "magic";
inline constexpr std::string_view kCheckMarker = "marker";
inline constexpr std::string_view kCheckReserved = "reserved bytes";
inline constexpr std::string_view kCheckPayloadLength = "payload length";
inline constexpr std::string_view kCheckDataLength = "data length";
inline constexpr std::string_view kCheckTrailer = "trailer";
inline constexpr std::string_view kCheckHeaderCrc = "header CRC";
inline constexpr std::string_view kCheckDataCrc = "data CRC";
inline constexpr std::string_view kCheckCompression = "payload compression";
inline constexpr std::string_view kCheckGzipTrailer = "gzip trailer";
inline constexpr std::string_view kCheckTrailingBytes = "trailing bytes";
inline constexpr std::string_view kCheckFormat = "payload format";
inline constexpr std::string_view kCheckVersionEntry = "version entry";
inline constexpr std::string_view kCheckEntryTypes = "entry types";
inline constexpr std::string_view kCheckEntryModes = "entry modes";
inline constexpr std::string_view kCheckEntryNames = "entry names";
inline constexpr std::string_view kCheckUniqueNames = "unique names";
inline constexpr std::string_view kCheckVersionKept = "version entry kept";
inline constexpr std::string_view kCheckEntries = "payload entries";
inline constexpr std::string_view kCheckArchiveEnd = "end of archive";
inline constexpr std::string_view kCheckVersionNumbers = "version numbers";

// What keeps an entry's name from naming a file inside the folder the
// payload is unpacked into. Absolute only warns: tar drops the leading "/".
enum class EntryNameFault { None, Empty, ParentComponent, FolderItself, Absolute };
EntryNameFault FaultOfEntryName(std::string_view name);

struct ImageCheck {
    std::string name;
    CheckVerdict verdict = CheckVerdict::NotChecked;
    std::string detail;  // what was found; after a failure also what was expected
};

struct ImageReport {
    std::uint64_t fileLength = 0;

    // Header fields as stored; meaningful when headerPresent.
    bool headerPresent = false;
    std::uint32_t headerCrc = 0;
    std::uint32_t dataCrc = 0;
    std::uint8_t marker = 0;
    std::uint32_t payloadLength = 0;
    std::uint32_t dataLength = 0;
    std::int32_t version[kVersionCount] = {};

    // What the checks found, for a caller that words its own details.
    // Header facts are meaningful when headerPresent, the rest when
    // payloadListed (the trailer and the data were read).
    std::uint8_t magic[4] = {};
    std::uint32_t reservedNonZero = 0;      // reserved bytes that are not zero
    std::uint32_t reservedFirstOffset = 0;  // the first of them, when any
    std::uint8_t reservedFirstValue = 0;
    std::uint32_t computedHeaderCrc = 0;
    std::uint8_t trailer[4] = {};
    std::uint32_t computedDataCrc = 0;
    std::uint64_t dataCrcBytes = 0;  // what the data CRC covers, from offset kImageHeaderSize

    std::vector<ImageCheck> checks;

    // The archive between header and trailer; filled when payloadListed.
    bool payloadListed = false;
    PayloadListing payload;

    // True when every check passed, warnings aside.
    bool sound() const;
    // The check of that name, or nullptr.
    const ImageCheck* Find(std::string_view name) const;
};

// Inspects the `size` bytes of a whole image file held in memory.
ImageReport InspectImage(const std::uint8_t* data, std::size_t size, const PayloadLimits& limits = kPayloadLimits);

// An image file read whole, with the report of its checks. Its payload is
// read from these bytes, so what was checked is what is read, even when the
// file changes afterwards.
struct LoadedImage {
    std::string path;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;  // the bytes held: the whole file, or its header alone when it is too long for an image
    ImageReport report;

    // The bytes after the header: as long as the header says where they fit
    // in the file, else up to the file's end. Empty without a header.
    const std::uint8_t* payload() const;
    std::size_t payloadSize() const;
};

// Reads the file at `path` and inspects it, keeping its bytes. Fails as
// InspectImageFile does.
Status LoadImageFile(const std::string& path, LoadedImage& image, const PayloadLimits& limits = kPayloadLimits);

// Reads the entries of the image's payload in archive order; see
// ReadPayloadEntries. A damaged payload is read as far as it goes.
Status ReadImageEntries(const LoadedImage& image, const PayloadEntryVisitor& visit,
                        const PayloadLimits& limits = kPayloadLimits);

// Reads the file at `path` and inspects it. Fails only when the file cannot
// be read (missing, not a regular file, an I/O error); a damaged image is a
// report whose checks say what is wrong.
Status InspectImageFile(const std::string& path, ImageReport& report, const PayloadLimits& limits = kPayloadLimits);

}  // namespace zandrel
