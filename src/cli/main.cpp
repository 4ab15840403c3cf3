#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/terminal.h"
#include "cli/text_escape.h"
#include "cli/zandrel_image_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    std::ostream& err = StandardError();
    int code = RunZandrelImage(static_cast<int>(pointers.size()), pointers.data(), StandardOutput(), err,
                               StandardErrorIsTerminal());
    // A report that did not arrive is a failure, as for the standard tools;
    // an exit code that already says one stays.
    std::string reason;
    if (!FlushStandardOutput(reason)) {
        PrintMessage(err, "cannot write to standard output" + (reason.empty() ? "" : ": " + reason));
        if (code == kExitOk) code = kExitFailure;
    }
    if (!StandardErrorWritten() && code == kExitOk) code = kExitFailure;
    return code;
}
