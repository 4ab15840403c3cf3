#pragma once

#include <string>
#include <vector>

namespace zandrel {

// What one run of zandrel-image's entry point printed and returned.
struct RunResult {
    int code;
    std::string out;
    std::string err;
};

// Runs zandrel-image in this process with `arguments` after the program
// name; `errIsTerminal` as main would find it.
RunResult RunTool(const std::vector<std::string>& arguments, bool errIsTerminal = false);

}  // namespace zandrel
