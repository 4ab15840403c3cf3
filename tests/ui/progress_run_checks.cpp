#include "progress_run_checks.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "dialog_layer/progress.h"
#include "reader/image_reader.h"
#include "support/files.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kSourceBytes = std::uint64_t{300} << 20;
// Where the run is held: two points, so that the window is seen to move.
const std::vector<std::uint64_t> kPoints{std::uint64_t{64} << 20, std::uint64_t{192} << 20};
// Only a window that never shows what it should waits this long; the watch
// then lets the run go, so that the test ends with a failure, not a hang.
constexpr auto kWatchLimit = std::chrono::seconds(60);

// Looks at the window until it shows what `wanted` asks for; nothing when
// `stop` came first or the watch ran out of time.
std::optional<ProgressView> WaitForWindow(ProgressWindowProbe& probe, const std::atomic<bool>& stop,
                                          const std::function<bool(const ProgressView&)>& wanted) {
    const auto limit = std::chrono::steady_clock::now() + kWatchLimit;
    while (!stop.load() && std::chrono::steady_clock::now() < limit) {
        if (std::optional<ProgressView> view = probe.Look(); view && wanted(*view)) return view;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace

void ProgressRunTest::SetUp() {
    // A few hundred megabytes that cost no disk: a sparse file.
    fs::resize_file(folder_.WriteFile("source/firmware.bin", ""), kSourceBytes);
    image_ = folder_.WriteFile("out/UserApp.bin", "the image that stands");
    services_.progressBackend = &BackendModalServices();
    services_.folderAnswers = {folder_.Path("source")};
}

SeenProgress ProgressRunTest::WatchRun(ProgressWindowProbe& probe, Ending ending,
                                       const std::function<void()>& pressGenerate,
                                       const std::function<void()>& requestEnd) {
    auto gate = std::make_shared<ProgressGate>(kPoints);
    services_.progressScripts = {{std::nullopt, gate}};
    SeenProgress seen;
    std::atomic<bool> runEnded{false};
    std::thread watcher([&] {
        for (std::size_t point = 0; point < kPoints.size(); ++point) {
            const std::optional<ProgressGate::Held> held = gate->WaitHeld();
            if (!held) {
                ADD_FAILURE() << "the run ended before it came to " << kPoints[point] << " bytes";
                break;
            }
            seen.held.push_back(*held);
            const int bar = ProgressBarPosition(held->done, held->total);
            const std::optional<ProgressView> view =
                WaitForWindow(probe, runEnded, [bar](const ProgressView& shown) { return shown.bar == bar; });
            if (!view) {
                ADD_FAILURE() << "no progress window showed " << held->done << " of " << held->total
                              << " bytes (bar position " << bar << ")";
                break;
            }
            seen.views.push_back(*view);
            if (ending != Ending::RunToItsEnd && point + 1 == kPoints.size()) {
                if (ending == Ending::CancelAtTheLastPoint) {
                    probe.SavePictureAndCancel();
                } else {
                    requestEnd();
                }
                // The stop is asked for once the button has gone grey.
                if (!WaitForWindow(probe, runEnded, [](const ProgressView& shown) { return !shown.cancelEnabled; })) {
                    ADD_FAILURE() << "the window did not take the stop";
                    break;
                }
            }
            gate->Release();
        }
        gate->Open();
    });
    pressGenerate();
    // Whatever the watch came to, nothing waits for this run any more.
    runEnded.store(true);
    gate->Open();
    watcher.join();
    return seen;
}

void ProgressRunTest::ExpectEveryPointShown(const SeenProgress& seen) {
    ASSERT_EQ(seen.held.size(), kPoints.size());
    ASSERT_EQ(seen.views.size(), kPoints.size());
    for (std::size_t point = 0; point < kPoints.size(); ++point) {
        SCOPED_TRACE("held at " + std::to_string(seen.held[point].done));
        const ProgressGate::Held& held = seen.held[point];
        const ProgressView& view = seen.views[point];
        EXPECT_GE(held.done, kPoints[point]);
        EXPECT_LT(held.done, kPoints[point] + (1 << 20));
        EXPECT_EQ(held.total, kSourceBytes);
        EXPECT_EQ(view.caption, "生成镜像");
        EXPECT_EQ(view.amount.rfind("已打包 " + ByteAmountText(held.done) + " / 300.0 MiB（", 0), 0u) << view.amount;
        EXPECT_NE(view.item.find("firmware.bin"), std::string::npos) << view.item;
        EXPECT_EQ(view.cancelText, "取消");
        EXPECT_TRUE(view.cancelEnabled);
    }
    EXPECT_LT(seen.views.front().bar, seen.views.back().bar);
}

void ProgressRunTest::ExpectCancelledRun(const SeenProgress& seen) {
    ExpectEveryPointShown(seen);
    ASSERT_EQ(services_.progressRuns.size(), std::size_t{1});
    const ScriptedModalServices::ProgressRun& run = services_.progressRuns[0];
    EXPECT_TRUE(run.stopAnswered);
    // Stopped before the chunk after the press.
    ASSERT_FALSE(run.done.empty());
    if (!seen.held.empty()) {
        EXPECT_EQ(run.done.back(), seen.held.back().done);
    }
    EXPECT_EQ(services_.MessageTexts(), std::vector<std::string>{});  // no box after a stop
    EXPECT_EQ(ReadBytes(image_), "the image that stands");
    EXPECT_FALSE(fs::exists(image_ + "tmp~"));
}

void ProgressRunTest::ExpectCompletedRun(const SeenProgress& seen) {
    ExpectEveryPointShown(seen);
    ASSERT_EQ(services_.progressRuns.size(), std::size_t{1});
    const ScriptedModalServices::ProgressRun& run = services_.progressRuns[0];
    EXPECT_FALSE(run.stopAnswered);
    ASSERT_FALSE(run.done.empty());
    EXPECT_EQ(run.done.back(), kSourceBytes);
    EXPECT_EQ(services_.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(image_, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_FALSE(fs::exists(image_ + "tmp~"));
}

}  // namespace zandrel
