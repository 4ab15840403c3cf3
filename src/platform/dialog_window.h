#pragma once

#include <memory>

#include "platform/dialog_template.h"
#include "platform/win_types.h"

// What a dialog's window hands to the dialog object it belongs to, which
// decides what each event does. The window knows the dialog only by this.
class DialogWindowEvents {
public:
    // A button's click, and IDOK or IDCANCEL for Esc and the close box.
    virtual void OnWindowCommand(UINT id) = 0;
    // The window needs painting; PaintDialogWindowDefault paints as usual.
    virtual void OnWindowPaint() = 0;
    // A right click on the background: labels and frames count as background.
    virtual void OnWindowContextMenu(POINT screenPosition) = 0;

protected:
    ~DialogWindowEvents() = default;
};

// The backend's window of a dialog, with its controls.
class DialogWindow;

struct DialogWindowDeleter {
    void operator()(DialogWindow* window) const;
};
using DialogWindowPtr = std::unique_ptr<DialogWindow, DialogWindowDeleter>;

// Builds the window, hidden, and its controls from the template in template
// order, owned by `owner` (may be null).
DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner);

HWND DialogWindowHandle(const DialogWindow& window);

// Gives the focus to the first enabled control with WS_TABSTOP.
void FocusFirstTabStop(DialogWindow& window);

// Ends the window's modal run with `result`.
void EndDialogWindow(DialogWindow& window, int result);

// The window's usual painting; only inside OnWindowPaint.
void PaintDialogWindowDefault(DialogWindow& window);
