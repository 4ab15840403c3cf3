#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string folderPath_;
    FileId id_;
};

}  // namespace zandrel
