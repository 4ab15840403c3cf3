#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main_dialog_fixture.h"
#include "progress_gate.h"
#include "support/temp_folder.h"

namespace zandrel {

// What a backend's progress window shows at one look.
struct ProgressView {
    std::string caption;
    int bar = 0;         // the bar's position
    std::string amount;  // the "已打包 …" line
    std::string item;    // the file named
    std::string cancelText;
    bool cancelEnabled = false;
};

// A backend's way to its own progress window from a thread that watches it.
class ProgressWindowProbe {
public:
    virtual ~ProgressWindowProbe() = default;
    // What the shown window shows now; nothing while none is shown, or when
    // it did not answer in time.
    virtual std::optional<ProgressView> Look() = 0;
    // Saves a picture of the window, then presses "取消" as the operator does.
    virtual void SavePictureAndCancel() = 0;
};

// What the watch saw: where the run was held, and the window at each of
// those points once it showed that amount.
struct SeenProgress {
    std::vector<ProgressGate::Held> held;
    std::vector<ProgressView> views;
};

// A Generate of a few hundred megabytes through the main dialog, with the
// backend's own progress window: the outcomes every backend must show. The
// run is held at a few amounts, and at each the test waits until the window
// shows that amount before it lets the run go on, so neither a fast machine
// nor a slow one changes what the test sees.
class ProgressRunTest : public testing::Test {
protected:
    enum class Ending { RunToItsEnd, CancelAtTheLastPoint, EndRequestAtTheLastPoint };

    void SetUp() override;

    // Calls `pressGenerate`, which presses "生成镜像" and returns once the
    // run has ended, while a thread of its own holds the run at each point,
    // waits for the window through `probe` and lets the run go on; with
    // CancelAtTheLastPoint it presses "取消" at the last point first, with
    // EndRequestAtTheLastPoint it calls `requestEnd` there, as the system asks
    // the application to end, and waits until the window has taken the stop.
    SeenProgress WatchRun(ProgressWindowProbe& probe, Ending ending, const std::function<void()>& pressGenerate,
                          const std::function<void()>& requestEnd = {});

    // The operator cancelled, or the system asked the application to end, at
    // the last point: no box, the old image, no temporary file.
    void ExpectCancelledRun(const SeenProgress& seen);
    // Nobody cancelled: the success box, a sound image.
    void ExpectCompletedRun(const SeenProgress& seen);

    TempFolder folder_;
    std::string image_;
    ScriptedModalServices services_;

private:
    void ExpectEveryPointShown(const SeenProgress& seen);
};

}  // namespace zandrel
