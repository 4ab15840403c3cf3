#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload/gzip_member.h"
#include "payload/payload_format.h"

namespace zandrel {

enum class PayloadEntryType { File, Directory, Other };

struct PayloadEntryInfo {
    std::string name;
    std::int64_t size = 0;
    std::uint32_t permissions = 0;  // the nine rwx bits and setuid, setgid, sticky
    PayloadEntryType type = PayloadEntryType::Other;
};

// One finding about the payload. Each names what is wrong.
struct PayloadListing {
    bool gzip = false;   // compressed with gzip and nothing else
    bool ustar = false;  // every entry header is POSIX ustar
    bool versionEntryFirst = false;
    bool allRegularFiles = false;
    bool complete = false;  // read to its end without error and within the limits

    std::string compressionProblem;  // why gzip is false
    std::string formatProblem;       // why ustar is false
    std::string entriesProblem;      // why allRegularFiles is false
    std::string readProblem;         // why complete is false

    // "./user_ver" content when it is the first entry; at most
    // maxVersionTextLength bytes of it.
    std::string versionText;
    bool versionTextComplete = false;

    std::vector<PayloadEntryInfo> entries;  // "./user_ver" included, in archive order

    // The tar stream's end: whether the reader found it after the last entry,
    // and where that entry's data and padding end.
    bool endReached = false;
    std::uint64_t entriesEnd = 0;

    // The gzip member read to its end on its own; meaningful when gzip.
    GzipMember gzipMember;
};

// Lists the gzip ustar archive held in `data`. Never fails outright: every
// problem, a hostile or truncated input included, ends up in the listing.
PayloadListing ListPayload(const std::uint8_t* data, std::size_t size, const PayloadLimits& limits = kPayloadLimits);

}  // namespace zandrel
