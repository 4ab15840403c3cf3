#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/status.h"

// File operations of one Generate run. The image path is only ever replaced
// whole, by renaming a finished file over it, so a failed run leaves it as
// it was.

// What stands at the image path before the run.
struct ImageTarget {
    bool existed = false;
    unsigned int permissions = 0;  // of the existing file, handed on to its replacement
};

// Checks, before any work is done, that the image path can take an image,
// without changing what is there: an existing file must be a regular file
// that opens for writing (it is not truncated); where nothing stands, a file
// must be creatable (the probe is removed again at once).
Status CheckImageTarget(const std::string& imagePath, ImageTarget& target);

// Removes `path` when a file stands there; nothing there is no failure.
Status RemoveFileIfPresent(const std::string& path, const std::string& what);

// Writes the `size` bytes at `data` to `path`, replacing its content, and
// syncs and closes it. A short write, a full disk, a failed sync or close
// are failures.
Status WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                      const ImageTarget& target);

// Renames `from` over `to`, then syncs their folder so the new name lasts.
Status ReplaceFile(const std::string& from, const std::string& to);
