// The Win32 backend's own progress window over a real Generate run of a few
// hundred megabytes, held at known amounts: it shows them, and its button
// stops the run, as do the end of the session and a WM_CLOSE from outside. The window is watched from a thread of its
// own, through the system's calls that reach another thread's windows (native_probe.cpp).
#include "dialog_layer/end_request.h"
#include "native_probe.h"
#include "progress_run_checks.h"

namespace zandrel {

namespace {

// The backend's window class and the identifiers it gives its controls.
constexpr const char* kProgressClass = "ZandrelProgressWindow";
constexpr int kAmountId = 100;
constexpr int kBarId = 101;
constexpr int kItemId = 102;

class Win32ProgressProbe final : public ProgressWindowProbe {
public:
    explicit Win32ProgressProbe(HWND owner) : owner_(owner) {}

    std::optional<ProgressView> Look() override {
        const HWND window = native_probe::OwnedWindow(owner_, kProgressClass);
        if (window == nullptr) return std::nullopt;
        ProgressView view;
        view.caption = native_probe::Caption(window);
        view.bar = native_probe::ProgressBarPos(window, kBarId);
        view.amount = native_probe::ItemText(window, kAmountId);
        view.item = native_probe::ItemText(window, kItemId);
        view.cancelText = native_probe::ItemText(window, IDCANCEL);
        view.cancelEnabled = native_probe::Enabled(native_probe::Item(window, IDCANCEL));
        return view;
    }

    void SavePictureAndCancel() override {
        const HWND window = native_probe::OwnedWindow(owner_, kProgressClass);
        if (window == nullptr) return;
        EXPECT_TRUE(native_probe::SaveWindowBitmap(window, ZANDREL_RENDER_DIR "/progress_window_win32.png"));
        native_probe::PressButton(window, IDCANCEL);
    }

private:
    HWND owner_;
};

class ProgressWindowWin32Test : public ProgressRunTest {
protected:
    // Adds the source folder and presses "生成镜像" while the run is watched.
    SeenProgress Generate(Ending ending) {
        SeenProgress seen;
        MainDialogRun run(services_);
        run.Run([&](CZandrelDlg&, HWND mainWindow) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Type(IDC_EDIT_IMAGE_PATH, image_);
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            Win32ProgressProbe probe(mainWindow);
            seen = WatchRun(probe, ending, [&] { run.Click(IDC_BTN_GENERATE); });
            EXPECT_EQ(native_probe::OwnedWindow(mainWindow, kProgressClass), nullptr);  // gone with the run
            EXPECT_TRUE(native_probe::Enabled(mainWindow));                             // takes input again
        });
        return seen;
    }
};

TEST_F(ProgressWindowWin32Test, CancelStopsTheRunAndLeavesTheOldImage) {
    ExpectCancelledRun(Generate(Ending::CancelAtTheLastPoint));
}

TEST_F(ProgressWindowWin32Test, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    ExpectCompletedRun(Generate(Ending::RunToItsEnd));
}

enum class EndWay { TaskkillClose, SessionEnd };

class ProgressWindowEndWin32Test : public ProgressWindowWin32Test, public testing::WithParamInterface<EndWay> {};

// The request comes from outside while the run is held; the run stops as
// "取消" stops it, and then the main window closes, as its close box closes it.
TEST_P(ProgressWindowEndWin32Test, EndRequestStopsTheRunThenEndsTheApplication) {
    SeenProgress seen;
    MainDialogRun run(services_);
    run.Run([&](CZandrelDlg&, HWND mainWindow) {
        const EndRequestWatch watch;
        run.Click(IDC_BTN_ADD_DIR);
        run.Type(IDC_EDIT_IMAGE_PATH, image_);
        run.Type(IDC_EDIT_VERSION, "1.0.0.1");
        Win32ProgressProbe probe(mainWindow);
        seen = WatchRun(
            probe, Ending::EndRequestAtTheLastPoint, [&] { run.Click(IDC_BTN_GENERATE); },
            [&] {
                if (GetParam() == EndWay::TaskkillClose) {
                    native_probe::PostClose(mainWindow);
                } else {
                    EXPECT_TRUE(native_probe::QueryEndSession(mainWindow));
                    native_probe::NotifyEndSession(mainWindow);
                }
            });
        EXPECT_EQ(native_probe::OwnedWindow(mainWindow, kProgressClass), nullptr);
        EXPECT_FALSE(IsWindowVisible(mainWindow));  // its run ended with the stop
        EXPECT_EQ(test_backend::DialogResult(mainWindow), IDCANCEL);
    });
    ExpectCancelledRun(seen);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressWindowEndWin32Test, testing::Values(EndWay::TaskkillClose, EndWay::SessionEnd),
                         [](const testing::TestParamInfo<EndWay>& info) {
                             return std::string(info.param == EndWay::TaskkillClose ? "wm_close" : "end_session");
                         });

}  // namespace

}  // namespace zandrel
