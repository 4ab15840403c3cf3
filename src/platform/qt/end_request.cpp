// The Qt backend's side of an end request: the signals come in through a
// pipe that the loop watches, the windows over the main window close as
// their close boxes close them.
#include "platform/end_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include "platform/qt/qt_widgets.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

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

struct EndRequestWatch::Watch {
    int pipe[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[kSignalCount];
};

EndRequestWatch::EndRequestWatch() : m_watch(std::make_unique<Watch>()) {
    if (::pipe2(m_watch->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the signals keep their own effect
    }
    g_pipeWrite = m_watch->pipe[1];
    m_watch->notifier = new QSocketNotifier(m_watch->pipe[0], QSocketNotifier::Read);
    const int readEnd = m_watch->pipe[0];
    QObject::connect(m_watch->notifier, &QSocketNotifier::activated, [readEnd] {
        char bytes[64];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        AfxRequestEnd();
    });
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    // The run's reads and writes go on where a signal found them.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &action, &m_watch->previous[i]);
    }
}

EndRequestWatch::~EndRequestWatch() {
    if (m_watch->notifier == nullptr) return;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &m_watch->previous[i], nullptr);
    }
    delete m_watch->notifier;
    g_pipeWrite = -1;
    ::close(m_watch->pipe[0]);
    ::close(m_watch->pipe[1]);
    AfxEndRequestClosed();
}

void CloseWindowsOverMain(HWND mainWindow) {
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
