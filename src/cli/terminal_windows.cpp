#include <windows.h>

#include "cli/terminal.h"

// A console, not merely a character device: NUL is one too.
bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}
