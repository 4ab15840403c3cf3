#pragma once

#include <string>
#include <utility>

namespace zandrel {

// Outcome of an operation that can fail: success, a message naming the
// file and what went wrong, or the operator's own stop. The core never
// shows anything itself; the dialog and the command-line tool decide how
// to present the message.
class Status {
public:
    static Status Ok() { return Status(); }
    static Status Failure(std::string message) { return Status(std::move(message), false); }
    // The run was stopped on request; nothing failed, so nothing is reported.
    static Status Cancelled() { return Status("cancelled", true); }

    bool ok() const { return !failed_; }
    bool cancelled() const { return cancelled_; }
    const std::string& message() const { return message_; }

private:
    Status() = default;
    Status(std::string message, bool cancelled)
        : failed_(true), cancelled_(cancelled), message_(std::move(message)) {}

    bool failed_ = false;
    bool cancelled_ = false;
    std::string message_;
};

}  // namespace zandrel
