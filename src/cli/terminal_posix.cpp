#include <unistd.h>

#include <iostream>

#include "cli/terminal.h"

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::ostream& StandardOutput() { return std::cout; }

std::ostream& StandardError() { return std::cerr; }
