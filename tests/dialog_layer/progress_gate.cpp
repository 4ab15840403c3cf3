/*
 * Stops a working thread at chosen progress points so that another thread can look at it there.
 * Reached blocks the worker until Release lets it go on or Open ends all holding; one mutex and
 * one condition variable serve both sides.
 */
#include "progress_gate.h"

#include <utility>

namespace zandrel {

ProgressGate::ProgressGate(std::vector<std::uint64_t> points) : points_(std::move(points)) {}

void ProgressGate::SetTotal(std::uint64_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
    total_ = total;
}

void ProgressGate::Reached(std::uint64_t done) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A call that jumps past several points uses up only one: with points 10 and 20, done = 25
    // holds now, and the next call holds for 20.
    if (open_ || next_ >= points_.size() || done < points_[next_]) return;
    held_ = Held{done, total_};
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ || !held_; });
}

void ProgressGate::WorkEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::optional<ProgressGate::Held> ProgressGate::WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_ || ended_ || held_; });
    if (open_ || !held_) return std::nullopt;
    return held_;
}

void ProgressGate::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_) return;
    held_.reset();
    ++next_;
    changed_.notify_all();
}

void ProgressGate::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    held_.reset();
    changed_.notify_all();
}

}  // namespace zandrel
