#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zandrel {

// Holds work that reports its progress at chosen amounts, so that a test,
// not the machine's speed, decides how far the work has come while it
// looks. The work's thread blocks at the first report that reaches each
// point until the test lets go of it; the test waits for the work to be held.
// Whoever holds a gate must open it when done, so that the work ends even
// when a check failed half-way.
class ProgressGate {
public:
    // Bytes done, rising.
    explicit ProgressGate(std::vector<std::uint64_t> points);

    // Where the work is held: the amount it reported, of its total.
    struct Held {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
    };

    // The work's side.
    void SetTotal(std::uint64_t total);
    // Returns at once, or once the test has let go of the point `done` reached.
    void Reached(std::uint64_t done);
    // The work returned: nothing waits for it to be held any more.
    void WorkEnded();

    // The test's side. Waits until the work is held at its next point; nothing
    // when it ended before getting there, or the gate was opened.
    std::optional<Held> WaitHeld();
    // Lets the work go on to its next point.
    void Release();
    // Lets the work run to its end, at every point still to come.
    void Open();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint64_t> points_;
    std::size_t next_ = 0;  // the point the work is held at or comes to next
    std::uint64_t total_ = 0;
    std::optional<Held> held_;
    bool open_ = false;
    bool ended_ = false;
};

}  // namespace zandrel
