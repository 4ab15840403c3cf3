#pragma once

// Whether the process's standard error is a terminal (a console on Windows),
// where a progress line that redraws itself can be read.
bool StandardErrorIsTerminal();
