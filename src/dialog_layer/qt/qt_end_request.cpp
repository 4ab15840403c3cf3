// The Qt backend's side of an end request: the signals come in through a
// pipe that the loop watches, the windows over the main window close as
// their close boxes close them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include "dialog_layer/backend.h"
#include "dialog_layer/qt/qt_widgets.h"

// The signal handler has C linkage, as the system calls it, so it and what
// it touches stay outside the project's namespace.
namespace {

// The handler touches only the pipe's writing end.
int g_pipeWrite = -1;

extern "C" void NoteEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe holds a request already.
    [[maybe_unused]] const ssize_t written = ::write(g_pipeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

namespace zandrel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct Watch {
    int pipe[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[kSignalCount];
};

Watch g_watch;

}  // namespace

namespace backend {

bool WatchEndRequests(std::function<void()> request) {
    if (::pipe2(g_watch.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;  // the signals keep their own effect
    }
    g_pipeWrite = g_watch.pipe[1];
    g_watch.notifier = new QSocketNotifier(g_watch.pipe[0], QSocketNotifier::Read);
    const int readEnd = g_watch.pipe[0];
    QObject::connect(g_watch.notifier, &QSocketNotifier::activated, [readEnd, request = std::move(request)] {
        char bytes[64];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        request();
    });
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    // The run's reads and writes go on where a signal found them.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &action, &g_watch.previous[i]);
    }
    return true;
}

void UnwatchEndRequests() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &g_watch.previous[i], nullptr);
    }
    delete g_watch.notifier;
    g_watch.notifier = nullptr;
    g_pipeWrite = -1;
    ::close(g_watch.pipe[0]);
    ::close(g_watch.pipe[1]);
}

void CloseWindowsOver(Window mainWindow) {
    // Each close ends one nested run; the runs return once this handler has.
    // A window that refuses to close stops the walk.
    for (int i = 0; i < 32; ++i) {
        QWidget* top = QApplication::activePopupWidget();
        if (top == nullptr) top = QApplication::activeModalWidget();
        if (top == nullptr || top == WidgetOf(mainWindow) || !top->close()) return;
    }
}

// Nothing waits for it here: the signal's sender does not.
void EndRequestCarriedOut() {}

}  // namespace backend

}  // namespace zandrel
