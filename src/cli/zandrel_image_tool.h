#pragma once

#include <ostream>

namespace zandrel {

// The whole of zandrel-image: parses the command line, runs the command and
// returns the process's exit code. `create` draws its progress on `err`
// when `errIsTerminal`, unless told --quiet.
int RunZandrelImage(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                    bool errIsTerminal = false);

}  // namespace zandrel
