#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "payload/pack_progress.h"

namespace zandrel {

// A run's progress as one line on a terminal: bytes packed of the total,
// percent, rate and time left, drawn over itself with a carriage return at
// most a few times a second. It never stops the run.
class ProgressLine final : public PackProgress {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(std::ostream& out) : out_(out) {}

    void Started(std::uint64_t totalBytes) override;
    void Packing(const std::string&) override {}
    void Packed(std::uint64_t packedBytes) override;
    bool StopRequested() override { return false; }

    // Draws the last state and ends the line, so that what follows starts
    // on a line of its own; nothing when nothing was drawn.
    void Finish();

    // The line for `packed` of `total` bytes after `elapsed`.
    static std::string Text(std::uint64_t packed, std::uint64_t total, Clock::duration elapsed);

private:
    void Draw(Clock::time_point now);

    std::ostream& out_;
    std::uint64_t total_ = 0;
    std::uint64_t packed_ = 0;
    Clock::time_point start_;
    Clock::time_point drawn_;
    std::size_t width_ = 0;  // of the line drawn last, so a shorter one covers it
    bool started_ = false;
};

}  // namespace zandrel
