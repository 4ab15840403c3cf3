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
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "main_dialog_fixture.h"
#include "payload/temp_folder.h"
#include "platform/qt/qt_widgets.h"
#include "reader/image_reader.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

QDialog* ShownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("ProgressWindow") && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// What the watcher saw of the window.
struct Seen {
    std::vector<int> bar;
    std::vector<std::string> amounts;
    std::string item;
};

// Looks at the progress window every 50 ms from a thread of its own. Each
// look runs on the dialog's thread, between the events of the run's loop;
// `look` gets the window once it shows and ends the watch by returning true.
class ProgressWatcher {
public:
    explicit ProgressWatcher(std::function<bool(QDialog& window, Seen& seen)> look)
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

    Seen seen() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->seen;
    }

private:
    struct State {
        std::function<bool(QDialog&, Seen&)> look;
        std::atomic<bool> stop{false};
        bool done = false;
        std::mutex mutex;
        Seen seen;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

int Distinct(const std::vector<int>& values) {
    std::vector<int> copy = values;
    copy.erase(std::unique(copy.begin(), copy.end()), copy.end());
    return static_cast<int>(copy.size());
}

class ProgressWindowQtTest : public testing::Test {
protected:
    void SetUp() override {
        // A few hundred megabytes that cost no disk: a sparse file.
        fs::resize_file(m_folder.WriteFile("source/firmware.bin", ""), 300 << 20);
        m_image = m_folder.WriteFile("out/UserApp.bin", "the image that stands");
        m_services.progressBackend = &BackendModalServices();
        m_services.folderAnswers = {m_folder.Path("source")};
    }

    // Adds the source folder and presses "生成镜像" while `watcher` looks on.
    void Generate(const std::function<bool(QDialog&, Seen&)>& look, Seen& seen) {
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

    TempFolder m_folder;
    std::string m_image;
    ScriptedModalServices m_services;
};

TEST_F(ProgressWindowQtTest, CancelStopsTheRunAndLeavesTheOldImage) {
    Seen seen;
    Generate(
        [](QDialog& window, Seen& seen) {
            // Once the numbers have risen a few times, the operator cancels.
            if (Distinct(seen.bar) < 3 || seen.bar.back() == 0) return false;
            EXPECT_TRUE(window.isModal());
            EXPECT_EQ(window.windowTitle(), QStringLiteral("生成镜像"));
            EXPECT_TRUE(window.grab().toImage().save(QDir(ZANDREL_RENDER_DIR).filePath("progress_window.png")));
            auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            test_backend::Click(HandleOf(cancel));
            return true;
        },
        seen);
    ASSERT_GE(Distinct(seen.bar), 3);
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_LT(seen.bar.back(), kProgressBarRange);
    EXPECT_NE(seen.amounts.back().find("已打包 "), std::string::npos) << seen.amounts.back();
    EXPECT_NE(seen.amounts.back().find(" / 300.0 MiB（"), std::string::npos) << seen.amounts.back();
    EXPECT_NE(seen.item.find("firmware.bin"), std::string::npos) << seen.item;

    ASSERT_EQ(m_services.progressRuns.size(), std::size_t{1});
    EXPECT_TRUE(m_services.progressRuns[0].stopAnswered);
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{});  // no box after a stop
    EXPECT_EQ(ReadFile(m_image), "the image that stands");
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}

TEST_F(ProgressWindowQtTest, RunToItsEndShowsTheSuccessBoxAndASoundImage) {
    Seen seen;
    Generate([](QDialog&, Seen&) { return false; }, seen);
    ASSERT_GE(Distinct(seen.bar), 2);
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(m_image, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}

}  // namespace
