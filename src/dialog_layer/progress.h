#pragma once

// Only standard types here: the Win32 backend's native side includes this
// header beside <windows.h>.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace zandrel {

// What work run under the progress window tells it, and the operator's
// answer. Called on the work's own thread.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    virtual void SetTotal(std::uint64_t total) = 0;
    virtual void SetDone(std::uint64_t done) = 0;
    // What the work is busy with, such as the file it reads.
    virtual void SetItem(const std::string& item) = 0;
    // True once the operator asked the work to stop.
    virtual bool StopRequested() const = 0;
};

// The report the backends keep: written by the work's thread, read and
// stopped by the window's.
class SharedProgress final : public ProgressReport {
public:
    struct Snapshot {
        std::uint64_t total = 0;
        std::uint64_t done = 0;
        std::string item;
    };

    void SetTotal(std::uint64_t total) override { total_.store(total, std::memory_order_relaxed); }
    void SetDone(std::uint64_t done) override { done_.store(done, std::memory_order_relaxed); }
    void SetItem(const std::string& item) override {
        std::lock_guard<std::mutex> lock(itemMutex_);
        item_ = item;
    }
    bool StopRequested() const override { return stop_.load(std::memory_order_relaxed); }

    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    Snapshot Read() const {
        std::lock_guard<std::mutex> lock(itemMutex_);
        return Snapshot{total_.load(std::memory_order_relaxed), done_.load(std::memory_order_relaxed), item_};
    }

private:
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex itemMutex_;
    std::string item_;
};

struct ProgressRequest {
    std::string caption;     // the window's title
    std::string cancelText;  // the button that asks the work to stop
    // The line that says how far the work has come.
    std::function<std::string(std::uint64_t done, std::uint64_t total)> amountText;
};

using ProgressWork = std::function<void(ProgressReport& progress)>;

// Work that ends sooner than this shows no window at all.
inline constexpr int kProgressWindowDelayMs = 500;
// How often an open window takes up the report.
inline constexpr int kProgressRefreshMs = 100;
// The bar's range: the share done, in thousandths.
inline constexpr int kProgressBarRange = 1000;

inline int ProgressBarPosition(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 0;
    if (done >= total) return kProgressBarRange;
    return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kProgressBarRange);
}

}  // namespace zandrel
