#pragma once

#include <ostream>

// The whole of zandrel-image: parses the command line, runs the command and
// returns the process's exit code.
int RunZandrelImage(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
