/*
 * Turns byte counts and elapsed time into one terminal line redrawn in place. Started resets the
 * counts and the clock and draws at once, Packed redraws only when the interval has passed, and
 * Finish draws the last state whatever the interval. Draw keeps the time and width that the next
 * redraw depends on.
 */
#include "cli/progress_line.h"

#include <cstdio>

#include "base/text.h"

namespace zandrel {

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

// 0:07, 12:34, 1:02:03.
std::string DurationText(std::uint64_t seconds) {
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

}  // namespace

std::string ProgressLine::Text(std::uint64_t packed, std::uint64_t total, Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // A total of zero counts as complete, which also avoids the division; the cast cuts, so 199 of
    // 200 shows 99%.
    const int percent =
        total == 0 ? 100 : static_cast<int>(static_cast<double>(packed) * 100 / static_cast<double>(total));
    std::string text = ByteAmountText(packed) + " / " + ByteAmountText(total) + "  " + std::to_string(percent) + "%";
    // Rate and time left once there is something to measure them by.
    if (seconds >= 0.1 && packed > 0) {
        const double rate = static_cast<double>(packed) / seconds;
        text += "  " + ByteAmountText(static_cast<std::uint64_t>(rate)) + "/s";
        // Adding 0.5 rounds to the nearest second: 50 of 200 bytes after 2 seconds give a rate of
        // 25, and 150 / 25 + 0.5 is cut to 6, shown as 0:06.
        const auto left = static_cast<std::uint64_t>(static_cast<double>(total - packed) / rate + 0.5);
        text += packed >= total ? "  done in " + DurationText(static_cast<std::uint64_t>(seconds + 0.5))
                                : "  " + DurationText(left) + " left";
    }
    return text;
}

void ProgressLine::Started(std::uint64_t totalBytes) {
    total_ = totalBytes;
    packed_ = 0;
    start_ = Clock::now();
    started_ = true;
    // This also sets drawn_, from which Packed measures its first interval.
    Draw(start_);
}

void ProgressLine::Packed(std::uint64_t packedBytes) {
    packed_ = packedBytes;
    const Clock::time_point now = Clock::now();
    if (now - drawn_ >= kRedrawInterval) Draw(now);
}

void ProgressLine::Finish() {
    if (!started_) return;
    Draw(Clock::now());
    out_ << '\n' << std::flush;
    started_ = false;
}

void ProgressLine::Draw(Clock::time_point now) {
    const std::string text = Text(packed_, total_, now - start_);
    out_ << '\r' << text;
    // Blanks cover the old tail: 37 characters after 40 get 3.
    if (text.size() < width_) out_ << std::string(width_ - text.size(), ' ');
    out_ << std::flush;
    width_ = text.size();
    drawn_ = now;
}

}  // namespace zandrel
