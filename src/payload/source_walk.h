#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "payload/directory_listing.h"
#include "payload/file_id.h"
#include "payload/payload_format.h"
#include "payload/source_entry.h"

namespace zandrel {

// How often a walk enters folders it has entered before, at most: a shared
// folder of 1,000 folders linked from ten places fits, and a graph whose
// paths multiply stops within a minute even where entering a folder takes
// milliseconds (Wine).
inline constexpr std::size_t kMaxRepeatedFolderVisits = 10'000;

// What a walk leaves out and where it stops.
struct WalkOptions {
    // Records beyond this many can never be packed into an image (one entry
    // of the payload is "./user_ver"), so the walk stops there with a failure
    // instead of growing for as long as links let it.
    std::size_t maxEntries = kPayloadLimits.maxEntries - 1;
    // Entries into a folder the walk has entered before, through another
    // link, over all items: links can make a tree without a single file look
    // endless (40 folders, each linking twice to the next, give 2^40 paths),
    // and only this ends it. Folders entered once never count.
    std::size_t maxRepeatedFolderVisits = kMaxRepeatedFolderVisits;
    // A file the walk never records: the run's own temporary file.
    std::optional<FileId> excludedFile;
    // The image the run replaces: left out of folders as well, and refused
    // as a file item, which the new image would destroy.
    std::optional<FileId> imageFile;
    // The order of each folder's entries; the items keep the order given.
    EntryOrder order = EntryOrder::Listing;
};

// The part of `path` after its last path separator (on Windows a slash or a
// backslash); empty when there is none.
std::string BaseName(const std::string& path);

// Appends a record for every file below `folderPath`, depth-first, each
// folder in options.order, archive names starting with `prefix`. Symbolic
// links are followed, except back into a folder on the current walk path;
// FIFOs, sockets and devices are left out, and so are options.excludedFile
// and options.imageFile, also where a link leads to them.
// An empty path adds nothing. Fails, naming the folder, when `folderPath` or
// a folder below cannot be listed, when `entries` would grow beyond
// options.maxEntries, or when it would enter folders it entered before more
// often than options.maxRepeatedFolderVisits; the records appended before
// that stay in `entries`.
Status ExpandDirectory(const std::string& folderPath, const std::string& prefix, std::vector<SourceEntry>& entries,
                       const WalkOptions& options = {});

// Appends the records for every item of the source list, in list order:
// a file item becomes one record, a folder item is walked. Items are not
// tested: a file item that cannot be read fails later, when it is written.
// Stops at the first folder that cannot be listed, when `entries` would
// grow beyond options.maxEntries, when the walks of all folder items
// together would enter folders they entered before more often than
// options.maxRepeatedFolderVisits, and at a file item that is
// options.imageFile (FailureKind::ImageIsSource, naming the item).
Status AppendSourceEntries(const std::vector<SourceItem>& items, std::vector<SourceEntry>& entries,
                           const WalkOptions& options = {});

}  // namespace zandrel
