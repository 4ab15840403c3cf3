#pragma once

#include <string>

#include "generate/image_output.h"

namespace zandrel {

// While alive, SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break
// and closing the console) remove the run's temporary file,
// if it holds one at that moment, and end the process with 128 + the
// signal's number; the image path is never touched by a run cut short.
// The previous handlers come back when it ends. One at a time per process.
class SignalCleanup : public TemporaryFileObserver {
public:
    SignalCleanup();
    ~SignalCleanup() override;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    void Owned(const std::string& temporaryPath) override;
    void Released() override;
};

}  // namespace zandrel
