#pragma once

#include <memory>

#include "platform/dialog_template.h"
#include "platform/icon.h"
#include "platform/win_types.h"

// What a dialog's window hands to the dialog object it belongs to, which
// decides what each event does. The window knows the dialog only by this.
class DialogWindowEvents {
public:
    // The window and its controls exist and are not shown yet: the dialog
    // attaches to `window` and initialises it. true: the first tab stop
    // gets the focus.
    virtual bool OnWindowInitDialog(HWND window) = 0;
    // A button's click, and IDOK or IDCANCEL for Esc and the close box.
    virtual void OnWindowCommand(UINT id) = 0;
    // The window needs painting; PaintDialogWindowDefault paints as usual.
    virtual void OnWindowPaint() = 0;
    // A right click on the background: labels and frames count as background.
    // Only where the backend has no window menu of the system's (Qt).
    virtual void OnWindowContextMenu(POINT screenPosition) = 0;
    // A command of the system's own window menu, where the backend has one.
    virtual void OnWindowSysCommand(UINT id, LPARAM param) = 0;
    // The icon shown while the minimised window is dragged; null for the default.
    virtual HICON OnWindowQueryDragIcon() = 0;

protected:
    ~DialogWindowEvents() = default;
};

// The backend's window of a dialog, with its controls.
class DialogWindow;

struct DialogWindowDeleter {
    void operator()(DialogWindow* window) const;
};
using DialogWindowPtr = std::unique_ptr<DialogWindow, DialogWindowDeleter>;

// Prepares the window of a dialog from its template, owned by `owner` (may
// be null). Its controls are built in template order, hidden, when the
// backend's modal run starts or when BuildDialogWindow asks for them; once
// they exist the backend calls OnWindowInitDialog.
DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner);

// Builds the window now, for a run that is not the backend's own modal run
// (a scripted one). true when the window exists.
bool BuildDialogWindow(DialogWindow& window);

// Null until the window is built.
HWND DialogWindowHandle(const DialogWindow& window);

// Gives the focus to the first enabled control with WS_TABSTOP.
void FocusFirstTabStop(DialogWindow& window);

// Ends the window's modal run with `result`.
void EndDialogWindow(DialogWindow& window, int result);

// The window's usual painting; only inside OnWindowPaint.
void PaintDialogWindowDefault(DialogWindow& window);
