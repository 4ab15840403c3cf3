/*
 * Calls the tool's entry point in-process with string streams for output and error, so tests can
 * compare text and exit code directly.
 */
#include "cli/tool_run.h"

#include <sstream>

#include "cli/zandrel_image_tool.h"

namespace zandrel {

RunResult RunTool(const std::vector<std::string>& arguments, bool errIsTerminal) {
    std::vector<const char*> argv{"zandrel-image"};
    // These pointers borrow from `arguments`, which must stay unchanged until the call returns.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunZandrelImage(static_cast<int>(argv.size()), argv.data(), out, err, errIsTerminal);
    return {code, out.str(), err.str()};
}

}  // namespace zandrel
