// The test programs' main for the Win32 backend, and the operator's input
// as the system delivers it (native_input.cpp).
#include <gtest/gtest.h>

#include <optional>

#include "dialog_layer/backend.h"
#include "dialog_layer/dialog_window.h"
#include "dialog_layer/menu.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/win_app.h"
#include "native_input.h"
#include "test_backend.h"

namespace zandrel {

namespace test_backend {

bool ShowDialog(HWND dialog) {
    return native_input::ShowAndActivate(dialog);
}

void HideDialog(HWND dialog) {
    native_input::Hide(dialog);
}

int DialogResult(HWND dialog) {
    return DialogWindowResult(dialog);
}

// A failed ASSERT returns from this helper only, not from the calling test, so the test runs on
// with the failure recorded and no click sent.
void Click(HWND control) {
    ASSERT_NE(control, nullptr);
    native_input::ClickCenter(control);
}

void PressKey(HWND window, UINT virtualKey) {
    ASSERT_NE(window, nullptr);
    native_input::PressKey(window, virtualKey);
}

void Type(HWND edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    native_input::TypeText(edit, text);
}

void ClickListItem(HWND list, int index) {
    ASSERT_NE(list, nullptr);
    // A false result, such as for an index the list lacks, becomes a fatal failure that names the
    // index.
    ASSERT_TRUE(native_input::ClickListItem(list, index)) << "no item " << index;
}

void CloseBox(HWND window) {
    ASSERT_NE(window, nullptr);
    native_input::CloseBox(window);
}

void RightClick(HWND window) {
    ASSERT_NE(window, nullptr);
    native_input::RightClick(window);
}

bool RightClickOpensWindowMenu() {
    return false;
}

void OpenWindowMenu(HWND dialog) {
    ASSERT_NE(dialog, nullptr);
    // The operator picks from what the system shows; the script answers for them.
    std::vector<MenuItem> items;
    // Fills items for the menu below; a null result ends the helper before any menu is tracked.
    ASSERT_NE(backend::WindowMenu(dialog, false, items), nullptr);
    int x = 0;
    int y = 0;
    native_input::WindowOrigin(dialog, x, y);
    // Asks the installed modal services, so a scripted one can answer. An empty optional means
    // nothing was picked, and no command is sent.
    const std::optional<UINT> chosen = AfxGetModalServices().TrackMenu(dialog, items, POINT{x, y});
    if (chosen) {
        native_input::WindowMenuCommand(dialog, *chosen);
    }
}

CRect WindowFrame(HWND window) {
    const native_input::Box frame = native_input::WindowFrame(window);
    // The four values are edges, not a width and height; the centring checks add left to right and
    // top to bottom.
    return CRect{frame.left, frame.top, frame.right, frame.bottom};
}

CRect WorkArea() {
    const native_input::Box area = native_input::WorkArea();
    return CRect{area.left, area.top, area.right, area.bottom};
}

void MoveWindowTo(HWND window, int left, int top) {
    native_input::MoveTo(window, left, top);
}

// Register before the call that opens the window, since a modal call blocks. The callback may
// receive null when no window came up.
void WhenModalWindowShown(std::function<void(HWND window)> look) {
    native_input::WhenModalShown(std::move(look));
}

bool RequestEnd(HWND mainWindow) {
    // ASSERT macros need a void function, so a null window is reported as false here, without
    // posting anything.
    return mainWindow != nullptr && native_input::PostCloseAndWait(mainWindow);
}

bool BusyCursorShown() {
    return native_input::WaitCursorShown();
}

std::string ExecutableName() {
    return ApplicationNameFromPath(native_input::ModulePath());
}

std::vector<std::string> SettingsFiles() {
    return native_input::SettingsPlaces();
}

bool DropFiles(HWND window, const std::vector<std::string>& paths) {
    return native_input::DropFiles(window, paths);
}

}  // namespace test_backend

}  // namespace zandrel

// The test program's entry stays global, where the runtime looks for it.
int main(int argc, char* argv[]) {
    // Strips the flags GoogleTest recognises and leaves argv[0] in place for the setup below.
    testing::InitGoogleTest(&argc, argv);
    zandrel::SetUpTestProgram(argv[0]);
    // Non-zero when any test failed, which becomes the exit code.
    return RUN_ALL_TESTS();
}
