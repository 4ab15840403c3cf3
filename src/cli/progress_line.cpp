#include "cli/progress_line.h"

#include <cstdio>

#include "base/text.h"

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
    const int percent =
        total == 0 ? 100 : static_cast<int>(static_cast<double>(packed) * 100 / static_cast<double>(total));
    std::string text =
        zandrel::ByteAmountText(packed) + " / " + zandrel::ByteAmountText(total) + "  " + std::to_string(percent) + "%";
    // Rate and time left once there is something to measure them by.
    if (seconds >= 0.1 && packed > 0) {
        const double rate = static_cast<double>(packed) / seconds;
        text += "  " + zandrel::ByteAmountText(static_cast<std::uint64_t>(rate)) + "/s";
        const auto left = static_cast<std::uint64_t>(static_cast<double>(total - packed) / rate + 0.5);
        text += packed >= total ? "  done in " + DurationText(static_cast<std::uint64_t>(seconds + 0.5))
                                : "  " + DurationText(left) + " left";
    }
    return text;
}

void ProgressLine::Started(std::uint64_t totalBytes) {
    m_total = totalBytes;
    m_packed = 0;
    m_start = Clock::now();
    m_started = true;
    Draw(m_start);
}

void ProgressLine::Packed(std::uint64_t packedBytes) {
    m_packed = packedBytes;
    const Clock::time_point now = Clock::now();
    if (now - m_drawn >= kRedrawInterval) Draw(now);
}

void ProgressLine::Finish() {
    if (!m_started) return;
    Draw(Clock::now());
    m_out << '\n' << std::flush;
    m_started = false;
}

void ProgressLine::Draw(Clock::time_point now) {
    const std::string text = Text(m_packed, m_total, now - m_start);
    m_out << '\r' << text;
    if (text.size() < m_width) m_out << std::string(m_width - text.size(), ' ');
    m_out << std::flush;
    m_width = text.size();
    m_drawn = now;
}
