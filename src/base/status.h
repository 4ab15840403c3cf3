#pragma once

#include <string>
#include <utility>

namespace zandrel {

// Outcome of an operation that can fail: success, or a message naming the
// file and what went wrong. The core never shows anything itself; the
// dialog and the command-line tool decide how to present the message.
class Status {
public:
    static Status Ok() { return Status(); }
    static Status Failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    const std::string& message() const { return message_; }

private:
    Status() = default;
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

    bool failed_ = false;
    std::string message_;
};

}  // namespace zandrel
