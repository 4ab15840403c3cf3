#pragma once

#include <functional>
#include <memory>

#include "dialog_layer/win_types.h"

namespace zandrel {

// The system asks the application to end: on Linux SIGTERM (as at logout),
// SIGINT or SIGHUP; on Windows the end of the session, WM_CLOSE to the main
// window (as taskkill without /F sends it) or a console's close, logoff or
// shutdown event. The application then ends as the operator would end it:
// a run under the progress window stops as its "取消" stops it (its own
// cleanup removes the temporary file, the image path stays as it was), and
// once the run has ended the windows over the main window and the main
// window itself close as their close boxes close them. No box shows after
// the request.

// While it lives, the signals reach the dialogs' thread through a pipe its
// loop watches (the handler only writes a byte), and on Windows a console's
// events through the main window's WM_CLOSE. The framework's entry keeps
// one for the application's life. One at a time per process, made and
// ended on the dialogs' thread.
class EndRequestWatch {
public:
    EndRequestWatch();
    ~EndRequestWatch();
    EndRequestWatch(const EndRequestWatch&) = delete;
    EndRequestWatch& operator=(const EndRequestWatch&) = delete;

private:
    bool watching_ = false;
};

// On the dialogs' thread, once the backend has noticed a request. A second
// request while the first is carried out changes nothing.
void AfxRequestEnd();
// From a request until the main window's run has ended.
bool AfxEndRequested();
// The main window's run has ended: the next main window starts afresh.
void AfxEndRequestClosed();

// Kept by the modal services' RunWithProgress for the time a run lives, its
// window gone and its thread joined before it ends: an end request stops
// the run with `stop`, and the application closes once the run has ended.
class EndRequestRunScope {
public:
    explicit EndRequestRunScope(std::function<void()> stop);
    ~EndRequestRunScope();
    EndRequestRunScope(const EndRequestRunScope&) = delete;
    EndRequestRunScope& operator=(const EndRequestRunScope&) = delete;

private:
    friend void AfxRequestEnd();

    std::function<void()> stop_;
    EndRequestRunScope* outer_;
};

}  // namespace zandrel
