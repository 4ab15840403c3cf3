#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zandrel {

// Whether the process's standard error is a terminal (a console on Windows),
// where a progress line that redraws itself can be read.
bool StandardErrorIsTerminal();

// The arguments the program was started with, as UTF-8 on every system:
// on Windows taken from the wide command line, whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and standard error for UTF-8 text. On a Windows console
// they write through the console's wide calls, so that names read right
// whatever the console's code page, which they leave as it is; anywhere
// else they pass the bytes on as they are.
std::ostream& StandardOutput();
std::ostream& StandardError();

// Flushes standard output as the program ends. False when some of what was
// written to it did not arrive (a full disk, a pipe whose reader has gone),
// with the system's words in `reason` where they are known.
bool FlushStandardOutput(std::string& reason);

// Whether all that was written to standard error arrived.
bool StandardErrorWritten();

}  // namespace zandrel
