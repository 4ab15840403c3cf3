// The Win32 backend's own progress window over a real Generate run of a few
// hundred megabytes: it appears, its numbers rise, its button stops the run.
// The window is watched from a thread of its own, through the system's calls
// that reach another thread's windows (native_probe.cpp).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "main_dialog_fixture.h"
#include "native_probe.h"
#include "payload/temp_folder.h"
#include "reader/image_reader.h"

namespace {

namespace fs = std::filesystem;

// The backend's window class and the identifiers it gives its controls.
constexpr const char* kProgressClass = "ZandrelProgressWindow";
constexpr int kAmountId = 100;
constexpr int kBarId = 101;
constexpr int kItemId = 102;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct Seen {
    std::vector<int> bar;
    std::vector<std::string> amounts;
    std::string item;
};

int Distinct(const std::vector<int>& values) {
    std::vector<int> copy = values;
    copy.erase(std::unique(copy.begin(), copy.end()), copy.end());
    return static_cast<int>(copy.size());
}

// Looks at the progress window that `owner` owns every 50 ms; `look` gets it
// once it shows and ends the watch by returning true.
class ProgressWatcher {
public:
    ProgressWatcher(HWND owner, std::function<bool(HWND window, const Seen& seen)> look)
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

    Seen seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Seen m_seen;
    std::thread m_thread;
};

class ProgressWindowWin32Test : public testing::Test {
protected:
    void SetUp() override {
        // A few hundred megabytes made at once: the file is only lengthened.
        fs::resize_file(m_folder.WriteFile("source/firmware.bin", ""), 300 << 20);
        m_image = m_folder.WriteFile("out/UserApp.bin", "the image that stands");
        m_services.progressBackend = &BackendModalServices();
        m_services.folderAnswers = {m_folder.Path("source")};
    }

    void Generate(const std::function<bool(HWND, const Seen&)>& look, Seen& seen) {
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

    TempFolder m_folder;
    std::string m_image;
    ScriptedModalServices m_services;
};

TEST_F(ProgressWindowWin32Test, CancelStopsTheRunAndLeavesTheOldImage) {
    Seen seen;
    Generate(
        [](HWND window, const Seen& seen) {
            if (Distinct(seen.bar) < 3 || seen.bar.back() == 0) return false;
            EXPECT_TRUE(native_probe::SaveWindowBitmap(window, ZANDREL_RENDER_DIR "/progress_window_win32.png"));
            EXPECT_EQ(native_probe::ItemText(window, IDCANCEL), "取消");
            native_probe::PressButton(window, IDCANCEL);
            return true;
        },
        seen);
    ASSERT_GE(Distinct(seen.bar), 3);
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_LT(seen.bar.back(), kProgressBarRange);
    EXPECT_NE(seen.amounts.back().find(" / 300.0 MiB（"), std::string::npos) << seen.amounts.back();
    EXPECT_NE(seen.item.find("firmware.bin"), std::string::npos) << seen.item;

    ASSERT_EQ(m_services.progressRuns.size(), std::size_t{1});
    EXPECT_TRUE(m_services.progressRuns[0].stopAnswered);
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(m_image), "the image that stands");
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}

TEST_F(ProgressWindowWin32Test, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    Seen seen;
    Generate([](HWND, const Seen&) { return false; }, seen);
    ASSERT_GE(Distinct(seen.bar), 2);
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(m_image, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}

}  // namespace
