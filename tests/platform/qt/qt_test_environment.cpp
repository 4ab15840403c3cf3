// The test program's main and the test side of the Qt backend: widgets are
// driven with QTest's simulated mouse and keyboard, offscreen.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/qt_widgets.h"
#include "test_backend.h"

namespace {

// qobject_cast gives null for a null widget as well as for one that is no QDialog, so callers need
// a single test.
QDialog* DialogOf(HWND dialog) { return qobject_cast<QDialog*>(WidgetOf(dialog)); }

// Maps only the keys the switch lists. Another key records a failure and gives Key_unknown, so a
// test that needs one has to add a case.
Qt::Key KeyOf(UINT virtualKey) {
    switch (virtualKey) {
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    default:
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
    // Clears the result of an earlier showing, so that DialogResult speaks of this one.
    window->setResult(0);
    window->show();
    window->activateWindow();
    // Handles events until the window is active or QTest's timeout runs out, which gives false.
    return QTest::qWaitForWindowActive(window);
}

void HideDialog(HWND dialog) {
    if (QWidget* window = WidgetOf(dialog)) {
        window->hide();
    }
}

// -1 means that the handle is no dialog; QDialog's own Rejected and Accepted are 0 and 1.
int DialogResult(HWND dialog) {
    const QDialog* window = DialogOf(dialog);
    return window != nullptr ? window->result() : -1;
}

void Click(HWND control) {
    QWidget* widget = WidgetOf(control);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(widget, nullptr);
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
    // With everything selected, the typed text replaces the old one. An empty `text` sends no key,
    // so the old content then stays.
    lineEdit->selectAll();
    QTest::keyClicks(lineEdit, QString::fromStdString(text));
}

void ClickListItem(HWND list, int index) {
    auto* listWidget = qobject_cast<QListWidget*>(WidgetOf(list));
    ASSERT_NE(listWidget, nullptr);
    ASSERT_NE(listWidget->item(index), nullptr);
    // The rectangle is in viewport coordinates, so the item has to be scrolled into view for the
    // click to reach it.
    const QRect rect = listWidget->visualItemRect(listWidget->item(index));
    QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, rect.center());
}

void CloseBox(HWND window) {
    QWidget* widget = WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    // Goes through the close event, which a window may ignore and so stay open.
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
    // sendEvent returns after the handlers have run, so a test can look at their effect right
    // away.
    QApplication::sendEvent(widget, &event);
}

bool RightClickOpensWindowMenu() { return true; }

void OpenWindowMenu(HWND dialog) { RightClick(dialog); }

bool BusyCursorShown() { return QApplication::overrideCursor() != nullptr; }

std::string ExecutableName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

// Lists the direct children of the standard folders, files and folders alike, without descending.
// A path can occur twice where two locations share a folder.
std::vector<std::string> SettingsFiles() {
    std::vector<std::string> files;
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
                          QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation}) {
        for (const QString& folder : QStandardPaths::standardLocations(location)) {
            QDir dir(folder);
            for (const QString& file : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                files.push_back(dir.filePath(file).toStdString());
            }
        }
    }
    return files;
}

}  // namespace test_backend

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    SetUpTestProgram(argv[0]);
    return RUN_ALL_TESTS();
}
