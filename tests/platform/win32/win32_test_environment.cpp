// The test programs' main for the Win32 backend, and the operator's input
// as the system delivers it (native_input.cpp).
#include <gtest/gtest.h>

#include "native_input.h"
#include "platform/win32/win32_dialog_window.h"
#include "platform/win_app.h"
#include "test_backend.h"

namespace test_backend {

bool ShowDialog(HWND dialog) { return native_input::ShowAndActivate(dialog); }

void HideDialog(HWND dialog) { native_input::Hide(dialog); }

// -1 means that no DialogWindow belongs to the handle.
int DialogResult(HWND dialog) {
    const DialogWindow* window = DialogWindowOf(dialog);
    return window != nullptr ? window->result() : -1;
}

void Click(HWND control) {
    // A null handle ends only this helper and records a failure; the calling test goes on.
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
    // The call inside the assertion does the click as well, and its result tells whether the list
    // has such an item.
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

bool BusyCursorShown() { return native_input::WaitCursorShown(); }

// Cuts the name out of the module's path with the layer's own ApplicationNameFromPath, where the
// Qt side asks QFileInfo.
std::string ExecutableName() { return ApplicationNameFromPath(native_input::ModulePath()); }

std::vector<std::string> SettingsFiles() { return native_input::SettingsPlaces(); }

}  // namespace test_backend

int main(int argc, char* argv[]) {
    // InitGoogleTest takes its own flags out of argv and leaves argv[0], which the next line
    // needs.
    testing::InitGoogleTest(&argc, argv);
    SetUpTestProgram(argv[0]);
    return RUN_ALL_TESTS();
}
