#pragma once

#include <string>
#include <vector>

#include "image/status.h"
#include "payload/source_entry.h"

// The part of `path` after its last path separator; empty when there is none.
std::string BaseName(const std::string& path);

// Appends a record for every file below `folderPath`, depth-first in the
// file system's own order, archive names starting with `prefix`. Symbolic
// links are followed, except back into a folder on the current walk path;
// FIFOs, sockets and devices are left out. An empty path adds nothing.
// Fails, naming the folder, when `folderPath` or a folder below cannot be
// listed; the records appended before that stay in `entries`.
Status ExpandDirectory(const std::string& folderPath, const std::string& prefix,
                       std::vector<SourceEntry>& entries);

// Appends the records for every item of the source list, in list order:
// a file item becomes one record, a folder item is walked. Items are not
// tested: a file item that cannot be read fails later, when it is written.
// Stops at the first folder that cannot be listed.
Status AppendSourceEntries(const std::vector<SourceItem>& items, std::vector<SourceEntry>& entries);
