// A console's end events, and the windows closed when the application ends.
#include <windows.h>

#include <vector>

#include "dialog_layer/win32/win32_backend.h"

namespace zandrel {

namespace backend {
namespace {

DWORD g_dialogThread = 0;
// Set once the application has carried out an end request; the console's
// handler waits for it, since the process ends when the handler returns.
HANDLE g_carriedOut = nullptr;

bool OwnedBy(HWND window, HWND owner) {
    for (HWND above = GetWindow(window, GW_OWNER); above != nullptr; above = GetWindow(above, GW_OWNER)) {
        if (above == owner) return true;
    }
    return false;
}

std::vector<HWND> ThreadWindows(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

BOOL WINAPI EndOnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    // The main window is the dialog nothing owns; its WM_CLOSE is the request.
    bool posted = false;
    for (HWND window : ThreadWindows(g_dialogThread)) {
        if (GetWindow(window, GW_OWNER) == nullptr && EventsOfDialog(window) != nullptr) {
            posted = PostMessageW(window, WM_CLOSE, 0, 0) != FALSE || posted;
        }
    }
    if (!posted) return FALSE;  // no dialog: the system's own end
    WaitForSingleObject(g_carriedOut, INFINITE);
    return TRUE;
}

}  // namespace

void CloseWindowsOver(Window owner) {
    EndMenu();
    // The enumeration goes from the top down: the innermost window first.
    for (HWND window : ThreadWindows(GetCurrentThreadId())) {
        if (window != owner && IsWindowVisible(window) && OwnedBy(window, owner)) {
            SendMessageW(window, WM_CLOSE, 0, 0);
        }
    }
}

// A console's Ctrl+C, Ctrl+Break, close, logoff and shutdown events post
// WM_CLOSE to the unowned dialogs of this thread and wait until the request
// was carried out. WM_CLOSE and the end of the session reach the dialog's
// own procedure by themselves.
bool WatchEndRequests(std::function<void()>) {
    g_dialogThread = GetCurrentThreadId();
    g_carriedOut = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_carriedOut == nullptr) return false;
    if (!SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE)) {
        CloseHandle(g_carriedOut);
        g_carriedOut = nullptr;
        return false;
    }
    return true;
}

void UnwatchEndRequests() {
    SetConsoleCtrlHandler(EndOnConsoleEvent, FALSE);
    CloseHandle(g_carriedOut);
    g_carriedOut = nullptr;
}

void EndRequestCarriedOut() {
    if (g_carriedOut != nullptr) SetEvent(g_carriedOut);
}

}  // namespace backend

}  // namespace zandrel
