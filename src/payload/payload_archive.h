#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "payload/pack_progress.h"
#include "payload/source_entry.h"

namespace zandrel {

// The largest values ustar's header fields take as libarchive writes them:
// a time of 11 octal digits, an id of 6.
inline constexpr std::int64_t kMaxEntryTime = 077777777777;
inline constexpr std::int64_t kMaxEntryId = 0777777;

// What every entry's header carries besides its name, size, type and
// permissions. As given by default, every id and name stays as a new
// libarchive entry has it: zero, and no names. The modification time
// always does: every entry carries 0, whenever and wherever it is packed.
struct EntryHeaderFields {
    // The numeric owner and group (0 to kMaxEntryId); the names stay empty.
    std::int64_t ownerId = 0;
    std::int64_t groupId = 0;
};

// Where the payload archive goes: a file open for writing, and its path for messages.
struct PayloadOutput {
    int descriptor = -1;
    std::string path;
    // Threads that compress: 0 for one per core, 1 for the calling thread alone.
    unsigned jobs = 0;
    // When given, told the total and the bytes packed, and asked whether to stop.
    PackProgress* progress = nullptr;
    // When given, sees the compressed bytes in order just before they are
    // written; a failure it returns ends the run with that failure.
    std::function<Status(const std::uint8_t* data, std::size_t length)> beforeWrite = nullptr;
    // What the entries' headers carry.
    EntryHeaderFields headers = {};
};

// Writes the gzip ustar payload archive at `tempPath`, creating or emptying
// the file: "./user_ver" holding `versionText` first, then one entry per
// record in list order. Any failure (the archive file, libarchive, a source
// file that cannot be sized, opened or read or that was written to while it
// was read, a name ustar cannot hold, a payload beyond kPayloadLimits) is
// reported with the file and the reason. Before anything is written it
// refuses, naming the sources, entries that would unpack onto one another or
// onto "./user_ver" (EntryPathIndex): the same path twice, or a file where
// another needs a folder. The archive is complete only on success; after a
// failure a partial file may remain at `tempPath` for the caller to remove.
// A record of kind Directory gives a folder entry without data; every other
// record must name a regular file, and never the archive file itself. A
// stop asked for through `output.progress` ends it with Status::Cancelled().
Status WritePayloadArchive(const char* tempPath, const std::string& versionText, std::vector<SourceEntry> entries,
                           const EntryHeaderFields& headers = {});
// The same into a file the caller holds open (and closes); it is written
// from its current position on.
Status WritePayloadArchive(const PayloadOutput& output, const std::string& versionText,
                           std::vector<SourceEntry> entries);

// Fails, saying why, when `versionText` is longer than "./user_ver" may be.
Status CheckVersionTextLength(const std::string& versionText);

}  // namespace zandrel
