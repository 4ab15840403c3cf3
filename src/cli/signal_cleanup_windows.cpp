#include <windows.h>

#include <mutex>
#include <string>
#include <utility>

#include "base/windows_text.h"
#include "cli/signal_cleanup.h"

namespace zandrel {

namespace {

// The console's control handler runs on a thread of its own, so a mutex
// suffices to hand it the path, converted already for the system's call.
std::mutex g_mutex;
std::wstring g_temporaryPath;
bool g_owned = false;

// Exit codes as a POSIX shell reports a signal: 128 + SIGINT (2), SIGBREAK (21), SIGTERM (15).
BOOL WINAPI RemoveTemporaryAndExit(DWORD event) {
    UINT code;
    switch (event) {
        case CTRL_C_EVENT:
            code = 128 + 2;
            break;
        case CTRL_BREAK_EVENT:
            code = 128 + 21;
            break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            code = 128 + 15;
            break;
        default:
            return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The run's handle shares deletion; the file goes when the process ends.
        if (g_owned) DeleteFileW(g_temporaryPath.c_str());
    }
    ExitProcess(code);
}

}  // namespace

SignalCleanup::SignalCleanup() {
    SetConsoleCtrlHandler(RemoveTemporaryAndExit, TRUE);
}

SignalCleanup::~SignalCleanup() {
    Released();
    SetConsoleCtrlHandler(RemoveTemporaryAndExit, FALSE);
}

void SignalCleanup::Owned(const std::string& temporaryPath) {
    std::wstring path = WideFromUtf8(temporaryPath);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_temporaryPath = std::move(path);
    g_owned = true;
}

void SignalCleanup::Released() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_owned = false;
}

}  // namespace zandrel
