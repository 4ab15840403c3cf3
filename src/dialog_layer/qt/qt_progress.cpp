// The progress window of the Qt backend, and the run of work under it.
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "dialog_layer/backend.h"
#include "dialog_layer/qt/qt_widgets.h"

namespace zandrel {

namespace {

constexpr int kWindowWidth = 420;

// Shows a report as it is read, with a button that asks the work to stop.
// Esc and the close box ask the same; the window goes only with the work.
class ProgressDialog final : public QDialog {
public:
    ProgressDialog(QWidget* owner, const ProgressRequest& request, SharedProgress& progress)
        : QDialog(owner), m_request(request), m_progress(progress) {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(QString::fromStdString(request.caption));
        setWindowModality(Qt::ApplicationModal);
        if (owner != nullptr) setFont(owner->font());
        m_amount = AddChild(new QLabel, "amount");
        m_bar = AddChild(new QProgressBar, "bar");
        m_bar->setRange(0, kProgressBarRange);
        m_bar->setTextVisible(false);
        m_item = AddChild(new QLabel, "item");
        m_item->setTextFormat(Qt::PlainText);
        m_amount->setTextFormat(Qt::PlainText);
        m_cancel = AddChild(new QPushButton(QString::fromStdString(request.cancelText)), "cancel");
        m_cancel->setDefault(true);
        connect(m_cancel, &QPushButton::clicked, this, [this] { Stop(); });

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_amount);
        layout->addWidget(m_bar);
        layout->addWidget(m_item);
        layout->addLayout(buttons);
        setFixedWidth(kWindowWidth);
        Refresh();
        setFixedHeight(sizeHint().height());
    }

    void Refresh() {
        const SharedProgress::Snapshot now = m_progress.Read();
        if (m_request.amountText) m_amount->setText(QString::fromStdString(m_request.amountText(now.done, now.total)));
        m_bar->setValue(ProgressBarPosition(now.done, now.total));
        // A long path loses its middle, never its file name.
        const int width = kWindowWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
        m_item->setText(m_item->fontMetrics().elidedText(QString::fromStdString(now.item), Qt::ElideMiddle, width));
        // A stop asked for elsewhere (an end request) shows as the button's own does.
        if (m_progress.StopRequested()) m_cancel->setEnabled(false);
    }

protected:
    void reject() override { Stop(); }

private:
    template <typename Widget>
    Widget* AddChild(Widget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setParent(this);
        return widget;
    }

    void Stop() {
        m_progress.RequestStop();
        m_cancel->setEnabled(false);
    }

    const ProgressRequest& m_request;
    SharedProgress& m_progress;
    QLabel* m_amount = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_item = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Keeps the owner open while the work runs: its close box, like its other
// input, does nothing until the command ends.
class CloseBlocker final : public QObject {
public:
    explicit CloseBlocker(QWidget* owner) : m_owner(owner) {
        if (m_owner != nullptr) m_owner->installEventFilter(this);
    }
    ~CloseBlocker() override {
        if (m_owner != nullptr) m_owner->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget* m_owner;
};

}  // namespace

namespace backend {

void RunWithProgressWindow(Window owner, const ProgressRequest& request, SharedProgress& progress,
                           const std::function<void()>& work) {
    const CloseBlocker keepOpen(WidgetOf(owner));
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished.store(true);
        // Wakes the loop below at once.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    // Wakes the loops below to look at the clock, and refreshes the window.
    QTimer tick;
    tick.start(kProgressRefreshMs);
    QElapsedTimer clock;
    clock.start();
    // The owner keeps painting. Input waits, as it did while a command ran
    // on this thread, and comes after a short run.
    while (!finished.load() && clock.elapsed() < kProgressWindowDelayMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    if (!finished.load()) {
        // Modal: the owner takes no input while it shows.
        ProgressDialog window(WidgetOf(owner), request, progress);
        QObject::connect(&tick, &QTimer::timeout, &window, &ProgressDialog::Refresh);
        window.show();
        while (!finished.load()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    worker.join();
}

// The window shows the stop at its next refresh, as its button's own.
void StopRun(SharedProgress& progress) {
    progress.RequestStop();
}

}  // namespace backend

}  // namespace zandrel
