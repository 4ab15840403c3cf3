#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "payload/file_id.h"

namespace zandrel {

// What the walk does with one entry of a folder.
enum class ListedKind {
    File,     // recorded
    Folder,   // walked
    Skipped,  // hidden or system: left out silently
};

struct ListedEntry {
    std::string name;         // the entry's own name, without any folder part
    std::uint64_t inode = 0;  // of what the entry names, links followed; 0 where the listing gives none
    ListedKind kind = ListedKind::File;
};

// The order in which the entries of each folder are taken.
enum class EntryOrder {
    Listing,  // the file system's own order
    Name,     // byte order of the UTF-8 names: the same on every system and file system
};

// The entries of one folder, one at a time in the file system's own order,
// "." and ".." left out. Symbolic links are followed: a link counts as what
// it points to, and a dangling one as a file, so that writing it fails
// loudly instead of it vanishing from the image. Anything that is neither a
// regular file nor a folder (FIFO, socket, device) counts as system.
class DirectoryListing {
public:
    DirectoryListing();
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Starts the listing; fails, naming the folder, when it cannot be listed.
    Status Open(const std::string& folderPath);

    // The identity of the opened folder.
    FileId id() const { return id_; }

    // Fills `entry` with the next entry and sets `done` to false, or sets
    // `done` to true at the end. Fails when the folder cannot be read on.
    Status Next(ListedEntry& entry, bool& done);

    // Reads the rest of the listing at once; Next then gives it in byte
    // order of the names. Fails as Next does.
    Status SortByName();

private:
    // The file system's next entry, as Next describes it.
    Status NextListed(ListedEntry& entry, bool& done);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    // What SortByName read, given out from `nextSorted_` on.
    std::optional<std::vector<ListedEntry>> sorted_;
    std::size_t nextSorted_ = 0;
    std::string folderPath_;
    FileId id_;
};

}  // namespace zandrel
