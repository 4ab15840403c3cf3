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
        : QDialog(owner), request_(request), progress_(progress) {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(QString::fromStdString(request.caption));
        setWindowModality(Qt::ApplicationModal);
        if (owner != nullptr) setFont(owner->font());
        amount_ = AddChild(new QLabel, "amount");
        bar_ = AddChild(new QProgressBar, "bar");
        bar_->setRange(0, kProgressBarRange);
        bar_->setTextVisible(false);
        item_ = AddChild(new QLabel, "item");
        item_->setTextFormat(Qt::PlainText);
        amount_->setTextFormat(Qt::PlainText);
        cancel_ = AddChild(new QPushButton(QString::fromStdString(request.cancelText)), "cancel");
        cancel_->setDefault(true);
        connect(cancel_, &QPushButton::clicked, this, [this] { Stop(); });

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(amount_);
        layout->addWidget(bar_);
        layout->addWidget(item_);
        layout->addLayout(buttons);
        setFixedWidth(kWindowWidth);
        Refresh();
        setFixedHeight(sizeHint().height());
    }

    void Refresh() {
        const SharedProgress::Snapshot now = progress_.Read();
        if (request_.amountText) amount_->setText(QString::fromStdString(request_.amountText(now.done, now.total)));
        bar_->setValue(ProgressBarPosition(now.done, now.total));
        // A long path loses its middle, never its file name.
        const int width = kWindowWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
        item_->setText(item_->fontMetrics().elidedText(QString::fromStdString(now.item), Qt::ElideMiddle, width));
        // A stop asked for elsewhere (an end request) shows as the button's own does.
        if (progress_.StopRequested()) cancel_->setEnabled(false);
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
        progress_.RequestStop();
        cancel_->setEnabled(false);
    }

    const ProgressRequest& request_;
    SharedProgress& progress_;
    QLabel* amount_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* item_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Keeps the owner open while the work runs: its close box, like its other
// input, does nothing until the command ends.
class CloseBlocker final : public QObject {
public:
    explicit CloseBlocker(QWidget* owner) : owner_(owner) {
        if (owner_ != nullptr) owner_->installEventFilter(this);
    }
    ~CloseBlocker() override {
        if (owner_ != nullptr) owner_->removeEventFilter(this);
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
    QWidget* owner_;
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
