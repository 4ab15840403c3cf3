#include "dialog_layer/end_request.h"

#include <utility>

#include "dialog_layer/backend.h"
#include "dialog_layer/win_app.h"
#include "dialog_layer/wnd.h"

namespace zandrel {

namespace {

bool g_requested = false;
EndRequestRunScope* g_run = nullptr;

// As the operator closes the application: what stands over the main window
// first, then the main window's own close (its IDCANCEL command).
void CloseApplication() {
    CWnd* mainWindow = AfxGetMainWnd();
    if (mainWindow != nullptr && mainWindow->GetSafeHwnd() != nullptr) {
        backend::CloseWindowsOver(mainWindow->GetSafeHwnd());
        mainWindow->SendMessage(WM_COMMAND, IDCANCEL);
    }
    backend::EndRequestCarriedOut();
}

}  // namespace

void AfxRequestEnd() {
    if (g_requested) return;
    CWnd* mainWindow = AfxGetMainWnd();
    if (mainWindow == nullptr || mainWindow->GetSafeHwnd() == nullptr) {
        // Nothing runs yet, or any more: the process is on its way out anyway.
        backend::EndRequestCarriedOut();
        return;
    }
    g_requested = true;
    if (g_run != nullptr) {
        // The close comes once the run has stopped and removed its temporary file.
        g_run->stop_();
        return;
    }
    CloseApplication();
}

bool AfxEndRequested() {
    return g_requested;
}

void AfxEndRequestClosed() {
    g_requested = false;
}

EndRequestRunScope::EndRequestRunScope(std::function<void()> stop) : stop_(std::move(stop)), outer_(g_run) {
    g_run = this;
    // A request that came before the run stops it before its first chunk.
    if (g_requested) stop_();
}

EndRequestRunScope::~EndRequestRunScope() {
    g_run = outer_;
    if (g_requested && g_run == nullptr) CloseApplication();
}

EndRequestWatch::EndRequestWatch() : watching_(backend::WatchEndRequests([] { AfxRequestEnd(); })) {}

EndRequestWatch::~EndRequestWatch() {
    if (watching_) backend::UnwatchEndRequests();
    AfxEndRequestClosed();
}

}  // namespace zandrel
