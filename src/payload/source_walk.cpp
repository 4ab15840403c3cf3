#include "payload/source_walk.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "base/path_separator.h"
#include "base/text.h"
#include "payload/directory_listing.h"

namespace zandrel {

namespace {

// Archive names are "/"-separated on every platform.
constexpr char kArchiveSeparator = '/';

// `inFolder`: the walk stopped in the folder `path`, else at the item `path` of the list.
Status TooManyEntries(const std::string& path, bool inFolder, const WalkOptions& options) {
    return Failure::TooManyFilesInWalk(path, static_cast<std::int64_t>(options.maxEntries), inFolder);
}

Status TooManyRepeatedFolders(const std::string& folderPath, const WalkOptions& options) {
    return Failure::TooManyFolderVisits(folderPath, static_cast<std::int64_t>(options.maxRepeatedFolderVisits));
}

// The inode from the listing settles most entries without another system
// call; a listing that gives none leaves the question to the path.
bool IsExcluded(const ListedEntry& entry, const std::string& path, const WalkOptions& options) {
    const auto mayBe = [&entry](const std::optional<FileId>& id) {
        return id && (entry.inode == 0 || entry.inode == id->inode);
    };
    if (!mayBe(options.excludedFile) && !mayBe(options.imageFile)) return false;
    const std::optional<FileId> id = FileIdOfPath(path);
    return id && (id == options.excludedFile || id == options.imageFile);
}

class Walk {
public:
    Walk(std::vector<SourceEntry>& entries, const WalkOptions& options) : entries_(entries), options_(options) {}

    // `activeFolders_` holds the folders on the current walk path. A link
    // back to one of them is a loop and is not entered again; without this
    // the walk would recurse until the stack runs out.
    Status Folder(const std::string& folderPath, const std::string& prefix) {
        DirectoryListing listing;
        if (Status opened = listing.Open(folderPath); !opened.ok()) return opened;
        if (std::find(activeFolders_.begin(), activeFolders_.end(), listing.id()) != activeFolders_.end()) {
            return Status::Ok();
        }
        // A folder reached again through another link is walked again under
        // that name, as the operator may mean it; only how often is bounded.
        if (!enteredFolders_.insert({listing.id().device, listing.id().inode}).second) {
            if (repeatedVisits_ >= options_.maxRepeatedFolderVisits) {
                return TooManyRepeatedFolders(folderPath, options_);
            }
            ++repeatedVisits_;
        }
        activeFolders_.push_back(listing.id());
        if (options_.order == EntryOrder::Name) {
            if (Status sorted = listing.SortByName(); !sorted.ok()) return sorted;
        }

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
                if (Status walked = Folder(childPath, childName); !walked.ok()) return walked;
            } else if (!IsExcluded(entry, childPath, options_)) {
                if (entries_.size() >= options_.maxEntries) {
                    return TooManyEntries(folderPath, true, options_);
                }
                entries_.push_back(SourceEntry{std::move(childPath), std::move(childName), SourceKind::File});
            }
        }

        activeFolders_.pop_back();
        return Status::Ok();
    }

private:
    std::vector<SourceEntry>& entries_;
    const WalkOptions& options_;
    std::vector<FileId> activeFolders_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> enteredFolders_;
    std::size_t repeatedVisits_ = 0;
};

}  // namespace

std::string BaseName(const std::string& path) {
#ifdef _WIN32
    // Windows takes a slash for a separator too: a list written on Linux or
    // by hand names its sources that way.
    const std::string::size_type separator = path.find_last_of("\\/");
#else
    const std::string::size_type separator = path.rfind(kPathSeparator);
#endif
    if (separator == std::string::npos) return std::string();
    return path.substr(separator + 1);
}

Status ExpandDirectory(const std::string& folderPath, const std::string& prefix, std::vector<SourceEntry>& entries,
                       const WalkOptions& options) {
    if (folderPath.empty()) return Status::Ok();
    return Walk(entries, options).Folder(folderPath, prefix);
}

Status AppendSourceEntries(const std::vector<SourceItem>& items, std::vector<SourceEntry>& entries,
                           const WalkOptions& options) {
    // One walk for all items: a folder entered for one is known to the next.
    Walk walk(entries, options);
    for (const SourceItem& item : items) {
        std::string name = BaseName(item.path);
        if (item.kind == SourceKind::Directory) {
            if (item.path.empty()) continue;
            if (Status expanded = walk.Folder(item.path, name); !expanded.ok()) return expanded;
        } else {
            // An item is never left out: one naming the run's own temporary
            // file is refused when the payload is written, the image now.
            if (options.imageFile && FileIdOfPath(item.path) == options.imageFile) {
                return Failure::ImageIsSource(item.path);
            }
            if (entries.size() >= options.maxEntries) {
                return TooManyEntries(item.path, false, options);
            }
            // Any kind other than Directory is a file; the record says so plainly.
            entries.push_back(SourceEntry{item.path, std::move(name), SourceKind::File});
        }
    }
    return Status::Ok();
}

}  // namespace zandrel
