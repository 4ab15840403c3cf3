#include "progress_gate.h"

#include <utility>

namespace zandrel {

ProgressGate::ProgressGate(std::vector<std::uint64_t> points) : m_points(std::move(points)) {}

void ProgressGate::SetTotal(std::uint64_t total) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_total = total;
}

void ProgressGate::Reached(std::uint64_t done) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_open || m_next >= m_points.size() || done < m_points[m_next]) return;
    m_held = Held{done, m_total};
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open || !m_held; });
}

void ProgressGate::WorkEnded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

std::optional<ProgressGate::Held> ProgressGate::WaitHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open || m_ended || m_held; });
    if (m_open || !m_held) return std::nullopt;
    return m_held;
}

void ProgressGate::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_held) return;
    m_held.reset();
    ++m_next;
    m_changed.notify_all();
}

void ProgressGate::Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_held.reset();
    m_changed.notify_all();
}

}  // namespace zandrel
