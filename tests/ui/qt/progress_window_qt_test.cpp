// The Qt backend's own progress window over a real Generate run of a few
// hundred megabytes, held at known amounts: it shows them, and its button
// stops the run, as do the signals that ask the application to end.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "dialog_layer/end_request.h"
#include "dialog_layer/qt/qt_widgets.h"
#include "progress_run_checks.h"

namespace zandrel {

namespace {

QDialog* ShownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("ProgressWindow") && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// Runs `call` on the dialog's thread, between the events of the run's loop,
// and waits a second at most for its answer; nothing when it has not come.
template <typename T>
std::optional<T> OnDialogThread(std::function<T()> call) {
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [answer, call = std::move(call)] { answer->set_value(call()); },
        Qt::QueuedConnection);
    if (future.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return std::nullopt;
    return future.get();
}

class QtProgressProbe final : public ProgressWindowProbe {
public:
    std::optional<ProgressView> Look() override {
        std::optional<std::optional<ProgressView>> looked =
            OnDialogThread<std::optional<ProgressView>>([]() -> std::optional<ProgressView> {
                QDialog* window = ShownProgressWindow();
                if (window == nullptr) return std::nullopt;
                EXPECT_TRUE(window->isModal());
                const auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancel"));
                ProgressView view;
                view.caption = window->windowTitle().toStdString();
                view.bar = window->findChild<QProgressBar*>(QStringLiteral("bar"))->value();
                view.amount = window->findChild<QLabel*>(QStringLiteral("amount"))->text().toStdString();
                view.item = window->findChild<QLabel*>(QStringLiteral("item"))->text().toStdString();
                view.cancelText = cancel->text().toStdString();
                view.cancelEnabled = cancel->isEnabled();
                return view;
            });
        return looked ? *looked : std::nullopt;
    }

    void SavePictureAndCancel() override {
        // Fire and forget: the watch waits for the button to go grey.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                QDialog* window = ShownProgressWindow();
                if (window == nullptr) return;
                EXPECT_TRUE(window->grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath("progress_window.png")));
                test_backend::Click(HandleOf(window->findChild<QPushButton*>(QStringLiteral("cancel"))));
            },
            Qt::QueuedConnection);
    }
};

class ProgressWindowQtTest : public ProgressRunTest {
protected:
    // Adds the source folder and presses "生成镜像" while the run is watched.
    SeenProgress Generate(Ending ending) {
        SeenProgress seen;
        MainDialogRun run(services_);
        run.Run([&](CZandrelDlg&, HWND) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Type(IDC_EDIT_IMAGE_PATH, image_);
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            QtProgressProbe probe;
            seen = WatchRun(probe, ending, [&] { run.Click(IDC_BTN_GENERATE); });
            EXPECT_EQ(ShownProgressWindow(), nullptr);  // gone with the run
        });
        return seen;
    }
};

TEST_F(ProgressWindowQtTest, CancelStopsTheRunAndLeavesTheOldImage) {
    ExpectCancelledRun(Generate(Ending::CancelAtTheLastPoint));
}

TEST_F(ProgressWindowQtTest, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    ExpectCompletedRun(Generate(Ending::RunToItsEnd));
}

struct EndSignal {
    const char* name;
    int number;
};

class ProgressWindowSignalQtTest : public ProgressWindowQtTest, public testing::WithParamInterface<EndSignal> {};

// The signal comes while the run is held; the run stops as "取消" stops it,
// and then the main window closes, as its close box closes it.
TEST_P(ProgressWindowSignalQtTest, SignalStopsTheRunThenEndsTheApplication) {
    SeenProgress seen;
    MainDialogRun run(services_);
    run.Run([&](CZandrelDlg&, HWND mainWindow) {
        const EndRequestWatch watch;
        run.Click(IDC_BTN_ADD_DIR);
        run.Type(IDC_EDIT_IMAGE_PATH, image_);
        run.Type(IDC_EDIT_VERSION, "1.0.0.1");
        QtProgressProbe probe;
        seen = WatchRun(
            probe, Ending::EndRequestAtTheLastPoint, [&] { run.Click(IDC_BTN_GENERATE); },
            [] { ASSERT_EQ(::kill(::getpid(), GetParam().number), 0); });
        EXPECT_EQ(ShownProgressWindow(), nullptr);
        EXPECT_FALSE(IsWindowVisible(mainWindow));  // its run ended with the stop
        EXPECT_EQ(test_backend::DialogResult(mainWindow), IDCANCEL);
    });
    ExpectCancelledRun(seen);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgressWindowSignalQtTest,
                         testing::Values(EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGINT", SIGINT},
                                         EndSignal{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<EndSignal>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
