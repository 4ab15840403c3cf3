#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace zandrel {

struct ExtractOptions {
    std::string imagePath;
    std::string folder;         // DIR: created when missing, its parent must exist
    bool force = false;         // unpack what can be read, skipping what is refused
    bool overwrite = false;     // replace files that exist in DIR (unlinked, never written through)
    bool progressLine = false;  // draw the progress on `err`, which is a terminal
};

// Checks the image as `info` does and unpacks its regular files and folders
// into the folder, from the bytes that were checked. Returns 0 when every
// entry was unpacked, 1 when the image is not sound, an entry was refused or
// anything failed, 2 when the image cannot be read or the folder cannot be used.
int RunExtract(const ExtractOptions& options, std::ostream& out, std::ostream& err);

// Why an entry named `name` must not be unpacked on any system ("is
// absolute", "has a \"..\" component"), or empty when it may.
std::string UnsafeEntryNameReason(std::string_view name);

// Why Windows cannot hold a file of that name: a device name such as CON or
// LPT1 (with any extension), a character of <>:"|?* or a control character,
// a component that ends in a dot or a space. Empty when it can.
std::string WindowsEntryNameReason(std::string_view name);

}  // namespace zandrel
