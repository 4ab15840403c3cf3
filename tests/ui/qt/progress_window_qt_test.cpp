// The Qt backend's own progress window over a real Generate run of a few
// hundred megabytes: it appears, its numbers rise, its button stops the run.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/qt/qt_widgets.h"
#include "progress_run_checks.h"

namespace {

QDialog* ShownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("ProgressWindow") && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// Looks at the progress window every 50 ms from a thread of its own. Each
// look runs on the dialog's thread, between the events of the run's loop;
// `look` gets the window once it shows and ends the watch by returning true.
class ProgressWatcher {
public:
    explicit ProgressWatcher(std::function<bool(QDialog& window, SeenProgress& seen)> look)
        : m_state(std::make_shared<State>()) {
        m_state->look = std::move(look);
        m_thread = std::thread([state = m_state] {
            while (!state->stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [state] {
                        if (state->stop.load() || state->done) return;
                        if (QDialog* window = ShownProgressWindow()) {
                            const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("bar"));
                            const auto* amount = window->findChild<QLabel*>(QStringLiteral("amount"));
                            const auto* item = window->findChild<QLabel*>(QStringLiteral("item"));
                            std::lock_guard<std::mutex> lock(state->mutex);
                            state->seen.bar.push_back(bar->value());
                            state->seen.amounts.push_back(amount->text().toStdString());
                            state->seen.item = item->text().toStdString();
                            state->done = state->look(*window, state->seen);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    ~ProgressWatcher() {
        m_state->stop.store(true);
        m_thread.join();
    }

    SeenProgress seen() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->seen;
    }

private:
    struct State {
        std::function<bool(QDialog&, SeenProgress&)> look;
        std::atomic<bool> stop{false};
        bool done = false;
        std::mutex mutex;
        SeenProgress seen;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

class ProgressWindowQtTest : public ProgressRunTest {
protected:
    // Adds the source folder and presses "生成镜像" while a watcher looks on.
    void Generate(const std::function<bool(QDialog&, SeenProgress&)>& look, SeenProgress& seen) {
        MainDialogRun run(m_services);
        run.Run([&](CZandrelDlg&, HWND) {
            run.Click(IDC_BTN_ADD_DIR);
            run.Type(IDC_EDIT_IMAGE_PATH, m_image);
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            ProgressWatcher watcher(look);
            run.Click(IDC_BTN_GENERATE);
            seen = watcher.seen();
            EXPECT_EQ(ShownProgressWindow(), nullptr);  // gone with the run
        });
    }
};

TEST_F(ProgressWindowQtTest, CancelStopsTheRunAndLeavesTheOldImage) {
    SeenProgress seen;
    Generate(
        [](QDialog& window, SeenProgress& seen) {
            if (!RisenEnough(seen)) return false;
            EXPECT_TRUE(window.isModal());
            EXPECT_EQ(window.windowTitle(), QStringLiteral("生成镜像"));
            EXPECT_TRUE(window.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath("progress_window.png")));
            auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            test_backend::Click(HandleOf(cancel));
            return true;
        },
        seen);
    ExpectCancelledRun(seen);
}

TEST_F(ProgressWindowQtTest, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    SeenProgress seen;
    Generate([](QDialog&, SeenProgress&) { return false; }, seen);
    ExpectCompletedRun(seen);
}

}  // namespace
