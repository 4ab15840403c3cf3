#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialog_layer/win_types.h"

namespace zandrel {

// What the tests need of the dialog backend beyond the layer itself: the
// modal run of a scripted dialog and the operator's input, as the backend
// simulates them. Each backend implements these in its test folder, beside
// the test program's main.
namespace test_backend {

// Shows the window of a scripted modal run and waits until it is active;
// false when it does not become active.
bool ShowDialog(HWND dialog);
void HideDialog(HWND dialog);
// The result the window's run ended with.
int DialogResult(HWND dialog);

// A left click in the middle of a control.
void Click(HWND control);
// A key press and release on a window or control: VK_RETURN, VK_ESCAPE.
void PressKey(HWND window, UINT virtualKey);
// Focuses the edit, selects what it holds and types `text` over it.
void Type(HWND edit, const std::string& text);
// A left click on the list box's item `index`.
void ClickListItem(HWND list, int index);
// A click on the window's close box.
void CloseBox(HWND window);
// A right click near the upper left corner of a window or control.
void RightClick(HWND window);
// Whether a right click on a dialog's background opens its window menu; on
// Win32 the system's own window menu stands in for it.
bool RightClickOpensWindowMenu();
// Opens the dialog's window menu the backend's way and carries out the
// choice: a right click on the background (Qt), or the system's window
// menu (Win32), whose choice reaches the dialog as WM_SYSCOMMAND.
void OpenWindowMenu(HWND dialog);

// Where a window stands on the screen, its frame included.
CRect WindowFrame(HWND window);
// The main screen's work area: the screen without its panels and task bars.
CRect WorkArea();
// Moves a window so that its frame's upper left corner is at `left`, `top`.
void MoveWindowTo(HWND window, int left, int top);
// Runs `look` on this thread with the next window that comes up modal over
// another: a message box or the progress window of the backend's own
// services. `look` runs inside that window's own loop, which the caller
// has started after this call; ending the window is up to the caller.
// Null when no such window came up within ten seconds.
void WhenModalWindowShown(std::function<void(HWND window)> look);

// Asks the application to end as the system does from outside: SIGTERM to
// this process (Qt), WM_CLOSE posted to the main window as taskkill posts it
// (Win32); an EndRequestWatch must live. The dialogs' thread then takes it
// in its loop: true once `mainWindow` is no longer shown, false when it still
// is after ten seconds.
bool RequestEnd(HWND mainWindow);

// Drops `paths` (files and folders, full paths) on the middle of a window
// or control as the system's file manager does: a drag over it, then the
// drop (Qt), or the system's drop handle posted as WM_DROPFILES to the
// nearest window that takes drops (Win32). False, with nothing dropped,
// when neither it nor a window it stands in takes dropped files.
bool DropFiles(HWND window, const std::vector<std::string>& paths);

// A busy cursor is shown over the application.
bool BusyCursorShown();

// The test program's file name without its extension.
std::string ExecutableName();
// Every file in the folders where the toolkit keeps settings of any kind.
std::vector<std::string> SettingsFiles();

}  // namespace test_backend

// Prepares the test program once the toolkit runs; each test program
// defines it. `argv0` as main received it.
void SetUpTestProgram(const char* argv0);

}  // namespace zandrel
