#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/terminal.h"
#include "cli/zandrel_image_tool.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Everything the tool prints is UTF-8; a console in another code page
    // would show names as mojibake.
    SetConsoleOutputCP(CP_UTF8);
#endif
    return RunZandrelImage(argc, argv, std::cout, std::cerr, StandardErrorIsTerminal());
}
