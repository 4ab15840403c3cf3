// The Win32 backend's own progress window over a real Generate run of a few
// hundred megabytes: it appears, its numbers rise, its button stops the run.
// The window is watched from a thread of its own, through the system's calls
// that reach another thread's windows (native_probe.cpp).
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "native_probe.h"
#include "progress_run_checks.h"

namespace {

// The backend's window class and the identifiers it gives its controls.
constexpr const char* kProgressClass = "ZandrelProgressWindow";
constexpr int kAmountId = 100;
constexpr int kBarId = 101;
constexpr int kItemId = 102;

// Looks at the progress window that `owner` owns every 50 ms; `look` gets it
// once it shows and ends the watch by returning true.
class ProgressWatcher {
public:
    ProgressWatcher(HWND owner, std::function<bool(HWND window, const SeenProgress& seen)> look)
        : m_thread([this, owner, look = std::move(look)] {
              bool done = false;
              while (!m_stop.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  const HWND window = native_probe::OwnedWindow(owner, kProgressClass);
                  if (done || window == nullptr) continue;
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_seen.bar.push_back(native_probe::ProgressBarPos(window, kBarId));
                  m_seen.amounts.push_back(native_probe::ItemText(window, kAmountId));
                  m_seen.item = native_probe::ItemText(window, kItemId);
                  done = look(window, m_seen);
              }
          }) {}
    ~ProgressWatcher() {
        m_stop.store(true);
        m_thread.join();
    }

    SeenProgress seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    SeenProgress m_seen;
    std::thread m_thread;
};

class ProgressWindowWin32Test : public ProgressRunTest {
protected:
    // Adds the source folder and presses "生成镜像" while a watcher looks on.
    void Generate(const std::function<bool(HWND, const SeenProgress&)>& look, SeenProgress& seen) {
        MainDialogRun run(m_services);
        run.Run([&](CZandrelDlg&, HWND mainWindow) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Type(IDC_EDIT_IMAGE_PATH, m_image);
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            {
                ProgressWatcher watcher(mainWindow, look);
                run.Click(IDC_BTN_GENERATE);
                seen = watcher.seen();
            }
            EXPECT_EQ(native_probe::OwnedWindow(mainWindow, kProgressClass), nullptr);  // gone with the run
            EXPECT_TRUE(native_probe::Enabled(mainWindow));                             // takes input again
        });
    }
};

TEST_F(ProgressWindowWin32Test, CancelStopsTheRunAndLeavesTheOldImage) {
    SeenProgress seen;
    Generate(
        [](HWND window, const SeenProgress& seen) {
            if (!RisenEnough(seen)) return false;
            EXPECT_TRUE(native_probe::SaveWindowBitmap(window, ZANDREL_RENDER_DIR "/progress_window_win32.png"));
            EXPECT_EQ(native_probe::ItemText(window, IDCANCEL), "取消");
            native_probe::PressButton(window, IDCANCEL);
            return true;
        },
        seen);
    ExpectCancelledRun(seen);
}

TEST_F(ProgressWindowWin32Test, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    SeenProgress seen;
    Generate([](HWND, const SeenProgress&) { return false; }, seen);
    ExpectCompletedRun(seen);
}

}  // namespace
