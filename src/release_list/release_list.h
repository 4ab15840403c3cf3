#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "payload/source_entry.h"

namespace zandrel {

// What a release list holds: the sources in order with their kinds, the
// image path and the version text, as the dialog holds them.
struct ReleaseList {
    std::string imagePath;
    std::string versionText;
    std::vector<SourceItem> items;
};

// The name every release list ends with.
inline constexpr std::string_view kReleaseListExtension = ".zlist";
// The first line of a release list: the format and its version.
inline constexpr std::string_view kReleaseListHeader = "zandrel-list 1";

// The text of `list`: the header, `image`, `version`, then one `folder` or
// `file` line per item. A value's backslash is written `\\`, and every byte
// below 0x20, 0x7F and a blank at either end of it as `\xHH`, so that any
// path or text survives a line of its own and an editor's trimming.
std::string FormatReleaseList(const ReleaseList& list);

// Reads the text of a release list strictly; `listPath` is what failures
// name. `list` is set only when the whole text was read.
Status ParseReleaseList(std::string_view text, const std::string& listPath, ReleaseList& list);

// Reads the release list at `path`; `list` is set only when all of it was
// read. A path in it that is not absolute is taken from the list's own
// folder (ResolvedListPath), so that a list kept beside what it names
// travels with it.
Status ReadReleaseList(const std::string& path, ReleaseList& list);

// `value`, a path in the list at `listPath`: as it stands when absolute or
// empty, else joined to the list's folder, lexically normal, without a
// trailing separator. On Windows a path rooted without a drive takes the
// list's drive.
std::string ResolvedListPath(const std::string& listPath, const std::string& value);

// Writes `list` to `path` through a temporary file beside it, which then
// replaces it: the file at `path` is the old list or the new one, never half.
Status WriteReleaseList(const std::string& path, const ReleaseList& list);

}  // namespace zandrel
