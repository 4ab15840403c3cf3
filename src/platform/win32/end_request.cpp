#include "platform/end_request.h"

#include "platform/win32/win32_api.h"

// WM_CLOSE and the end of the session reach the dialog's own window
// procedure; only a console's events need a watch.
struct EndRequestWatch::Watch {
    bool watching = false;
};

EndRequestWatch::EndRequestWatch() : m_watch(std::make_unique<Watch>()) {
    m_watch->watching = win32::WatchConsoleEvents();
}

EndRequestWatch::~EndRequestWatch() {
    if (m_watch->watching) win32::UnwatchConsoleEvents();
    AfxEndRequestClosed();
}

void CloseWindowsOverMain(HWND mainWindow) { win32::CloseOwnedWindows(mainWindow); }

void EndRequestCarriedOut() { win32::ConsoleEndCarriedOut(); }
