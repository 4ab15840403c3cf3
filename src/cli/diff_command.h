#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "payload/payload_entries.h"

namespace zandrel {

struct DiffOptions {
    std::string oldImagePath;
    std::string newImagePath;
    bool json = false;
};

// Compares the payloads of two sound images and prints their versions and
// every entry added, removed or changed. Returns 0 when both hold the same
// version and the same entries, 1 when anything differs, 2 when either
// image cannot be read or is not sound.
int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err);

// One entry as the comparison sees it.
struct DiffEntry {
    PayloadEntry header;
    std::string sha256;  // of the data, 64 hex digits; empty for an entry without data of its own
};

// The attributes of an entry that a change can name, in the order shown.
inline constexpr const char* kDiffAttributes[] = {"storedName",       "type",  "size",   "mode",
                                                  "modificationTime", "owner", "content"};

struct EntryDifference {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Changed;
    std::string path;                  // the path the entry unpacks to: the key entries are matched by
    std::optional<DiffEntry> before;   // absent when added
    std::optional<DiffEntry> after;    // absent when removed
    std::vector<std::string> changed;  // for Changed: names from kDiffAttributes
};

// Matches the entries of two payloads by the path each unpacks to and lists
// the differences in byte order of that path. "./user_ver" is left out: the
// versions are compared on their own.
std::vector<EntryDifference> CompareEntries(std::vector<DiffEntry> before, std::vector<DiffEntry> after);

}  // namespace zandrel
