#pragma once

#include <string>
#include <vector>

#include "image/status.h"
#include "payload/source_entry.h"

struct archive;

// Writes the gzip ustar payload archive at `tempPath`: "./user_ver" holding
// `versionText` first, then one entry per record in list order. Any failure
// (temporary file, libarchive, a source file that cannot be sized, opened or
// read or that changed size, a name ustar cannot hold) is reported with the
// file and the reason. The archive is complete only on success; after a
// failure a partial file may remain at `tempPath` for the caller to remove.
// A record of kind Directory gives a folder entry without data; every other
// record must name a regular file.
Status WritePayloadArchive(const char* tempPath, const std::string& versionText,
                           std::vector<SourceEntry> entries);

// Writes the "./user_ver" entry, exactly `versionText`, into the open archive.
Status WriteVersionEntry(const std::string& versionText, struct archive* archive);
