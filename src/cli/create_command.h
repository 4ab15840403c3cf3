#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zandrel {

struct CreateOptions {
    std::string imagePath;
    std::string versionText;
    std::vector<std::string> sources;  // folders or files, in the order given
    unsigned jobs = 0;                 // compressing threads; 0 for one per core
    bool progressLine = false;         // draw the progress on `err`, which is a terminal
};

// Builds the image the dialog would build from the same list, prints a
// summary on `out` and returns an exit code; reasons go to `err`.
int RunCreate(const CreateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zandrel
