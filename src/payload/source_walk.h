#pragma once

#include <string>
#include <vector>

#include "image/status.h"
#include "payload/source_entry.h"

// The part of `path` after its last path separator; empty when there is none.
std::string BaseName(const std::string& path);

// Appends a record for every file below `folderPath`, depth-first in the
// file system's own order, archive names starting with `prefix`. Fails,
// naming the folder, when a folder below cannot be listed.
Status ExpandDirectory(const std::string& folderPath, const std::string& prefix,
                       std::vector<SourceEntry>& entries);

// Appends the records for every item of the source list, in list order:
// a file item becomes one record, a folder item is walked.
Status AppendSourceEntries(const std::vector<SourceItem>& items, std::vector<SourceEntry>& entries);
