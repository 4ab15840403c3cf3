#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/terminal.h"
#include "cli/text_escape.h"
#include "cli/zandrel_image_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = zandrel::ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    std::ostream& err = zandrel::StandardError();
    int code = zandrel::RunZandrelImage(static_cast<int>(pointers.size()), pointers.data(), zandrel::StandardOutput(),
                                        err, zandrel::StandardErrorIsTerminal());
    // A report that did not arrive is a failure, as for the standard tools;
    // an exit code that already says one stays.
    std::string reason;
    if (!zandrel::FlushStandardOutput(reason)) {
        zandrel::PrintMessage(err, "cannot write to standard output" + (reason.empty() ? "" : ": " + reason));
        if (code == zandrel::kExitOk) code = zandrel::kExitFailure;
    }
    if (!zandrel::StandardErrorWritten() && code == zandrel::kExitOk) code = zandrel::kExitFailure;
    return code;
}
