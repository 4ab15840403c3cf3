#pragma once

#include <ostream>
#include <string>

namespace zandrel {

struct InfoOptions {
    std::string imagePath;
    bool json = false;
};

// Reads the image back, prints every check and the payload's entries on
// `out`, and returns 0 when the image is sound, 1 when it is not, 2 when the
// file cannot be read.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zandrel
