#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "payload/payload_format.h"
#include "payload/payload_listing.h"

namespace zandrel {

// One entry of a payload archive as its header gives it.
struct PayloadEntry {
    std::string name;  // as stored, e.g. "./firmware/app.bin"
    // File only for a regular file with data of its own; a hard link is Other.
    PayloadEntryType type = PayloadEntryType::Other;
    std::string otherType;          // for Other: "symbolic link", "hard link", "character device", …
    std::string linkTarget;         // for links: the name they give
    std::uint32_t permissions = 0;  // the nine rwx bits and setuid, setgid, sticky
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;  // seconds since 1970
    std::int64_t uid = 0;
    std::int64_t gid = 0;
    std::string userName;
    std::string groupName;
};

// The current entry's data, handed out in order.
class PayloadEntryData {
public:
    virtual ~PayloadEntryData() = default;
    // Gives every piece of the entry's data to `sink` in order, once; a
    // failure `sink` returns ends the reading with it.
    virtual Status Read(const std::function<Status(const std::uint8_t* data, std::size_t length)>& sink) = 0;
};

using PayloadEntryVisitor = std::function<Status(const PayloadEntry& entry, PayloadEntryData& data)>;

// Reads the gzip tar archive held in `data` entry by entry, in archive order,
// "./user_ver" included, and calls `visit` for each; data a visitor does not
// read is skipped. Ends at the first failure `visit` returns, and fails with
// FailureKind::PayloadUnreadable (naming `imagePath`, the image it came from)
// where the archive is damaged or passes `limits`. Entries before the damage
// have been visited by then.
Status ReadPayloadEntries(const std::uint8_t* data, std::size_t size, const std::string& imagePath,
                          const PayloadEntryVisitor& visit, const PayloadLimits& limits = kPayloadLimits);

}  // namespace zandrel
