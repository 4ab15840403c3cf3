#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/status.h"

namespace zandrel {

// Owns one handle of the system (a file, a folder) and closes it once.
// The system's HANDLE is a void*; it is spelled so here, so that this
// header needs no <windows.h>.
class WindowsHandle {
public:
    using Native = void*;

    WindowsHandle() = default;
    explicit WindowsHandle(Native handle) : handle_(handle) {}
    ~WindowsHandle() { Reset(); }
    WindowsHandle(WindowsHandle&& other) noexcept : handle_(other.Release()) {}
    WindowsHandle& operator=(WindowsHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    WindowsHandle(const WindowsHandle&) = delete;
    WindowsHandle& operator=(const WindowsHandle&) = delete;

    // INVALID_HANDLE_VALUE, which CreateFileW gives on failure.
    static Native Invalid() { return reinterpret_cast<Native>(static_cast<std::intptr_t>(-1)); }

    Native get() const { return handle_; }
    // Neither INVALID_HANDLE_VALUE nor null, which other calls give on failure.
    bool valid() const { return handle_ != Invalid() && handle_ != nullptr; }
    // Closes what it holds, quietly, and holds `handle` instead.
    void Reset(Native handle = Invalid());
    // Gives up ownership without closing.
    [[nodiscard]] Native Release() { return std::exchange(handle_, Invalid()); }

    // Closes now; a failure names `path`.
    Status Close(const std::string& path);

private:
    Native handle_ = Invalid();
};

}  // namespace zandrel
