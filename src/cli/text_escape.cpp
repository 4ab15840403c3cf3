/*
 * Escapes each message so its text cannot control the terminal.
 */
#include "cli/text_escape.h"

namespace zandrel {

void PrintMessage(std::ostream& err, std::string_view message) {
    err << "zandrel-image: " << EscapeForTerminal(message) << '\n';
}

}  // namespace zandrel
