#include "cli/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace zandrel {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: a fixed buffer and a flag, nothing that allocates.
char g_temporaryPath[PATH_MAX];
volatile std::sig_atomic_t g_owned = 0;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

extern "C" void RemoveTemporaryAndExit(int signal) {
    if (g_owned) {
        ::unlink(g_temporaryPath);
    }
    ::_exit(128 + signal);
}

// Blocks the signals while the path and the flag change, so the handler
// never sees half a path.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kSignals) sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

}  // namespace

SignalCleanup::SignalCleanup() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveTemporaryAndExit;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

SignalCleanup::~SignalCleanup() {
    Released();
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

void SignalCleanup::Owned(const std::string& temporaryPath) {
    SignalsBlocked blocked;
    // A path too long for the buffer cannot be named by the kernel either.
    if (temporaryPath.size() >= sizeof g_temporaryPath) return;
    std::memcpy(g_temporaryPath, temporaryPath.c_str(), temporaryPath.size() + 1);
    g_owned = 1;
}

void SignalCleanup::Released() {
    SignalsBlocked blocked;
    g_owned = 0;
}

}  // namespace zandrel
