#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zandrel {

struct CreateOptions {
    // --output and --version-text; when not given, those of the release list.
    std::optional<std::string> imagePath;
    std::optional<std::string> versionText;
    std::optional<std::string> releaseList;  // --list: items first, then the image path and the version text
    std::vector<std::string> sources;        // folders or files, in the order given
    unsigned jobs = 0;                       // compressing threads; 0 for one per core
    bool progressLine = false;               // draw the progress on `err`, which is a terminal
    std::string sort = "none";               // each folder's order: "none" (the file system's) or "name"
    // As typed: checked by RunCreate, which names the option it refuses.
    std::optional<std::string> mtime;
    std::optional<std::string> sourceDateEpoch;  // the environment's SOURCE_DATE_EPOCH
    std::optional<std::string> owner;
    std::optional<std::string> group;
    std::vector<std::string> filesFrom;  // lists of more sources, "-" for standard input
    bool nullSeparated = false;          // the lists' sources end with NUL, not with a line
};

// Builds the image the dialog would build from the same list, prints a
// summary on `out` and returns an exit code; reasons go to `err`.
int RunCreate(const CreateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zandrel
