// The test program's main and the test side of the Qt backend: widgets are
// driven with QTest's simulated mouse and keyboard, offscreen.
#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <memory>

#include "dialog_layer/qt/qt_widgets.h"
#include "test_backend.h"

namespace zandrel {

namespace {

// Gives nullptr when the widget is not a QDialog; ShowDialog and DialogResult both check for that.
QDialog* DialogOf(HWND dialog) {
    return qobject_cast<QDialog*>(WidgetOf(dialog));
}

Qt::Key KeyOf(UINT virtualKey) {
    switch (virtualKey) {
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            // An unmapped key fails the running test but does not stop it: PressKey goes on with
            // Key_unknown. A test that needs another key adds its case above.
            ADD_FAILURE() << "no Qt key for virtual key " << virtualKey;
            return Qt::Key_unknown;
    }
}

}  // namespace

namespace test_backend {

bool ShowDialog(HWND dialog) {
    QDialog* window = DialogOf(dialog);
    if (window == nullptr) {
        return false;
    }
    // show() does not reset the result as exec() would, so a value left from an earlier run could
    // otherwise be read by DialogResult.
    window->setResult(0);
    window->show();
    window->activateWindow();
    // Waits until the window is active, since typed keys depend on focus; false when that does not
    // happen within QTest's time limit.
    return QTest::qWaitForWindowActive(window);
}

void HideDialog(HWND dialog) {
    if (QWidget* window = WidgetOf(dialog)) {
        window->hide();
    }
}

int DialogResult(HWND dialog) {
    const QDialog* window = DialogOf(dialog);
    // -1 marks a handle without a dialog and differs from Qt's own Rejected (0) and Accepted (1).
    return window != nullptr ? window->result() : -1;
}

void Click(HWND control) {
    QWidget* widget = WidgetOf(control);
    ASSERT_NE(widget, nullptr);
    // Without a position QTest clicks the middle of the widget.
    QTest::mouseClick(widget, Qt::LeftButton);
}

void PressKey(HWND window, UINT virtualKey) {
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, KeyOf(virtualKey));
}

void Type(HWND edit, const std::string& text) {
    auto* lineEdit = qobject_cast<QLineEdit*>(WidgetOf(edit));
    ASSERT_NE(lineEdit, nullptr);
    lineEdit->setFocus();
    // With the old text selected, the first typed character replaces it. An empty `text` types
    // nothing, so the old content stays.
    lineEdit->selectAll();
    QTest::keyClicks(lineEdit, QString::fromStdString(text));
}

void ClickListItem(HWND list, int index) {
    auto* listWidget = qobject_cast<QListWidget*>(WidgetOf(list));
    ASSERT_NE(listWidget, nullptr);
    // item() gives nullptr for an index outside the list, so a wrong index fails here and not in
    // visualItemRect.
    ASSERT_NE(listWidget->item(index), nullptr);
    const QRect rect = listWidget->visualItemRect(listWidget->item(index));
    // visualItemRect is in the viewport's coordinates, so the click must go to the viewport and
    // not to the list.
    QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, rect.center());
}

void CloseBox(HWND window) {
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    widget->close();
}

void RightClick(HWND window) {
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    // A list's items sit on its viewport, which gets the click.
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        widget = list->viewport();
    }
    const QPoint position(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
    // sendEvent delivers at once, so the widget's handler has finished when this function returns.
    QApplication::sendEvent(widget, &event);
}

bool DropFiles(HWND window, const std::vector<std::string>& paths) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    // In the middle of the window, as a drop on its background.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Clears the accepted flag, so that a true isAccepted() below can only be the work of the
    // widget's handler. The drop event gets the same treatment.
    enter.ignore();
    QApplication::sendEvent(widget, &enter);
    // As in a real drag, a widget that refuses the enter event gets no drop.
    if (!enter.isAccepted()) return false;
    // The drop offers just the action that was settled on during the enter event.
    QDropEvent drop(at, enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

bool RightClickOpensWindowMenu() {
    return true;
}

void OpenWindowMenu(HWND dialog) {
    RightClick(dialog);
}

CRect WindowFrame(HWND window) {
    const QRect frame = WidgetOf(window)->frameGeometry();
    // QRect::right() is left + width - 1, while the right edge of a CRect lies just past the last
    // pixel. A frame at 10 that is 100 wide gives 110 here, where right() would give 109.
    return CRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

CRect WorkArea() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return CRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void MoveWindowTo(HWND window, int left, int top) {
    // For a top-level window move() places the frame, so the position matches left and top of
    // WindowFrame.
    WidgetOf(window)->move(left, top);
}

// Returns at once, so it is called before the modal window is opened; `look` then runs inside that
// window's event loop.
void WhenModalWindowShown(std::function<void(HWND window)> look) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, look = std::move(look)] {
        QWidget* window = QApplication::activeModalWidget();
        // Waits for up to 500 ticks of 20 ms, about 10 seconds, and then calls `look` with
        // nullptr, so the caller learns that no window came.
        if ((window == nullptr || !window->isVisible()) && ++*ticks < 500) return;
        // Stopped before `look`, which may run an event loop of its own in which further ticks
        // would call it again. The timer is still emitting, hence deleteLater.
        timer->stop();
        timer->deleteLater();
        look(window != nullptr && window->isVisible() ? HandleOf(window) : nullptr);
    });
    timer->start();
}

bool RequestEnd(HWND mainWindow) {
    QWidget* window = WidgetOf(mainWindow);
    // The signal goes to this very process and would end it by default, so the program must have
    // its handler in place by now.
    if (window == nullptr || ::kill(::getpid(), SIGTERM) != 0) return false;
    // qWaitFor keeps events running, so the window can react and close; false after 10 seconds.
    return QTest::qWaitFor([window] { return !window->isVisible(); }, 10000);
}

bool BusyCursorShown() {
    return QApplication::overrideCursor() != nullptr;
}

std::string ExecutableName() {
    // Drops only the last extension: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

std::vector<std::string> SettingsFiles() {
    std::vector<std::string> files;
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
                          QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation}) {
        for (const QString& folder : QStandardPaths::standardLocations(location)) {
            QDir dir(folder);
            // Lists the direct entries of a folder. A subfolder counts as one entry and is not
            // searched, and a folder that does not exist adds nothing.
            for (const QString& file : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                files.push_back(dir.filePath(file).toStdString());
            }
        }
    }
    return files;
}

}  // namespace test_backend

}  // namespace zandrel

// The test program's entry stays global, where the runtime looks for it.
int main(int argc, char* argv[]) {
    // Widgets need the application object, so it comes before the tests and outlives them. It
    // keeps a reference to argc, which lives as long as main.
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    zandrel::SetUpTestProgram(argv[0]);
    return RUN_ALL_TESTS();
}
