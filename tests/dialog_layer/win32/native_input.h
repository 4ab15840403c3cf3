#pragma once

// The operator's input as the system delivers it to a dialog, for the
// tests. Like src/dialog_layer/backend.h it takes only types that the
// layer's headers and <windows.h> both accept.

#include <functional>
#include <string>
#include <vector>

// Global, as <windows.h> declares it.
struct HWND__;

namespace zandrel {

namespace native_input {

using Window = ::HWND__*;

// Shows the window and makes it the active one; true when it is.
bool ShowAndActivate(Window dialog);
void Hide(Window dialog);
// Left button down and up in the middle of a control.
void ClickCenter(Window control);
// The left button on the middle of a list box item.
bool ClickListItem(Window list, int index);
// Key down and up on `target`, through the dialog manager of its dialog.
void PressKey(Window target, unsigned virtualKey);
// Focuses the edit, selects its text and types `text` as characters.
void TypeText(Window edit, const std::string& text);
// What the close box does: SC_CLOSE from the window menu.
void CloseBox(Window window);
// The right button near the upper left corner, delivered where the
// system's hit test sends it.
void RightClick(Window window);
// The window's upper left corner on the screen, where its window menu opens.
void WindowOrigin(Window window, int& x, int& y);
// A rectangle on the screen; right and bottom lie just outside.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// The window's frame on the screen.
Box WindowFrame(Window window);
// The work area of the main screen.
Box WorkArea();
// Moves the window's frame, keeping its size.
void MoveTo(Window window, int left, int top);
// Calls `look` from this thread's message loop once a window of this
// thread shows over an owner that takes no input, as a modal window's
// owner does not; with null when none did within ten seconds.
void WhenModalShown(std::function<void(Window window)> look);
// What the system's window menu does with a chosen command: WM_SYSCOMMAND.
void WindowMenuCommand(Window window, unsigned command);
// Handles the messages already queued for this thread; waits for none.
void DispatchPending();
// Posts WM_CLOSE to the window, as taskkill without /F does, and dispatches
// this thread's messages until it is hidden: false when it still shows
// after ten seconds.
bool PostCloseAndWait(Window window);
// Posts WM_DROPFILES with a drop handle of `paths` (UTF-8) to the window,
// or for a control to the nearest window up, that takes dropped files
// (WS_EX_ACCEPTFILES), and dispatches it; false when none does.
bool DropFiles(Window window, const std::vector<std::string>& paths);
bool WaitCursorShown();
std::string ModulePath();
// Registry keys under HKEY_CURRENT_USER\Software and files in the
// application data folders: where settings of any kind would go.
std::vector<std::string> SettingsPlaces();

}  // namespace native_input

}  // namespace zandrel
