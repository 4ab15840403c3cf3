#pragma once

#include <memory>

#include "dialog_layer/backend.h"
#include "dialog_layer/dialog_template.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

// The window of one dialog: its template and, once built, the backend's
// window, which reports its events straight to the dialog object.
class DialogWindow {
public:
    DialogWindow(const DialogTemplate& dialogTemplate, backend::DialogEvents& events, HWND owner);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The backend's modal run; the value given to EndDialog, or -1 when the
    // window cannot be built.
    int RunModal();
    // Builds the window now, hidden, for a run that is not the backend's own
    // modal run (a scripted one). true when the window exists.
    bool Build();
    // Ends the window's run with `result`.
    void End(int result);

    // Null until the window is built, and again once its modal run has ended.
    HWND handle() const { return handle_; }
    // The value the window's run ended with; IDCANCEL before.
    int result() const { return result_; }

    // The dialog's window handle while its events arrive (the backend's
    // modal run hands it over at initialisation).
    void SetHandle(HWND window) { handle_ = window; }

private:
    DialogTemplate template_;
    backend::DialogEvents& events_;
    HWND owner_;
    HWND handle_ = nullptr;
    bool modeless_ = false;
    int result_ = IDCANCEL;
};

using DialogWindowPtr = std::unique_ptr<DialogWindow>;

// Prepares the window of a dialog from its template, owned by `owner` (may
// be null). It is built when the modal run starts or when
// BuildDialogWindow asks for it; once its controls exist the backend calls
// the dialog's InitDialog.
DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, backend::DialogEvents& events, HWND owner);

// Builds the window now, for a run that is not the backend's own modal run
// (a scripted one). true when the window exists.
bool BuildDialogWindow(DialogWindow& window);

// Null until the window is built.
HWND DialogWindowHandle(const DialogWindow& window);

// Gives the focus to the first enabled control with WS_TABSTOP.
void FocusFirstTabStop(DialogWindow& window);

// Ends the window's run with `result`.
void EndDialogWindow(DialogWindow& window, int result);

// The value the dialog of `window` ended its run with; -1 for a window that
// is no dialog of the layer.
int DialogWindowResult(HWND window);

}  // namespace zandrel
