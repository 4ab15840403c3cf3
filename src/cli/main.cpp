#include <string>
#include <vector>

#include "cli/terminal.h"
#include "cli/zandrel_image_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    std::ostream& out = StandardOutput();
    const int code = RunZandrelImage(static_cast<int>(pointers.size()), pointers.data(), out, StandardError(),
                                     StandardErrorIsTerminal());
    out.flush();
    return code;
}
