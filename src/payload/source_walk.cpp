#include "payload/source_walk.h"

#include <algorithm>

#include "payload/directory_listing.h"
#include "payload/path_separator.h"

namespace {

// Archive names are "/"-separated on every platform.
constexpr char kArchiveSeparator = '/';

// `activeFolders` holds the folders on the current walk path. A link back to
// one of them is a loop and is not entered again; without this the walk
// would recurse until the stack runs out.
Status WalkFolder(const std::string& folderPath, const std::string& prefix,
                  std::vector<SourceEntry>& entries, std::vector<FolderId>& activeFolders) {
    DirectoryListing listing;
    if (Status opened = listing.Open(folderPath); !opened.ok()) return opened;
    if (std::find(activeFolders.begin(), activeFolders.end(), listing.id()) != activeFolders.end()) {
        return Status::Ok();
    }
    activeFolders.push_back(listing.id());

    ListedEntry entry;
    bool done = false;
    for (;;) {
        if (Status next = listing.Next(entry, done); !next.ok()) return next;
        if (done) break;
        if (entry.kind == ListedKind::Skipped) continue;

        // Plain concatenations: nothing is normalised, so a folder path ending
        // in a separator gives a doubled separator and an empty prefix.
        std::string childPath = folderPath + kPathSeparator + entry.name;
        std::string childName = prefix + kArchiveSeparator + entry.name;
        if (entry.kind == ListedKind::Folder) {
            // Depth-first, pre-order: the subfolder's files go in where it was listed.
            if (Status walked = WalkFolder(childPath, childName, entries, activeFolders); !walked.ok()) {
                return walked;
            }
        } else {
            entries.push_back(SourceEntry{std::move(childPath), std::move(childName), SourceKind::File});
        }
    }

    activeFolders.pop_back();
    return Status::Ok();
}

}  // namespace

std::string BaseName(const std::string& path) {
    const std::string::size_type separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos) return std::string();
    return path.substr(separator + 1);
}

Status ExpandDirectory(const std::string& folderPath, const std::string& prefix,
                       std::vector<SourceEntry>& entries) {
    if (folderPath.empty()) return Status::Ok();
    std::vector<FolderId> activeFolders;
    return WalkFolder(folderPath, prefix, entries, activeFolders);
}

Status AppendSourceEntries(const std::vector<SourceItem>& items, std::vector<SourceEntry>& entries) {
    for (const SourceItem& item : items) {
        std::string name = BaseName(item.path);
        if (item.kind == SourceKind::Directory) {
            if (Status expanded = ExpandDirectory(item.path, name, entries); !expanded.ok()) return expanded;
        } else {
            // Any kind other than Directory is a file; the record says so plainly.
            entries.push_back(SourceEntry{item.path, std::move(name), SourceKind::File});
        }
    }
    return Status::Ok();
}
