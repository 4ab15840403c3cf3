#pragma once

// What the Win32 backend's own files share beside the contract.
#include <windows.h>

#include "dialog_layer/backend.h"

namespace zandrel {

namespace backend::win32 {

// Moves the window so that it stands centred on its owner, or on the
// screen's work area when it has no owner to be seen, and inside that work area.
void CentreOnOwner(HWND window);

// While it lives, the system's message box that this thread opens over
// `owner` opens centred on it (the system's own place is the screen's middle).
class CentredMessageBox {
public:
    explicit CentredMessageBox(HWND owner);
    ~CentredMessageBox();
    CentredMessageBox(const CentredMessageBox&) = delete;
    CentredMessageBox& operator=(const CentredMessageBox&) = delete;

private:
    bool hooked_ = false;
};

// The program's icon resource at the system's big or small icon size;
// shared, never freed. Null for a null resource.
HICON NativeIcon(const IconResource* icon, bool big);

// Returns once the work of RunWithProgressWindow, if one runs, has ended;
// meanwhile answers only what other threads send to this one's windows.
void WaitForRunToEnd();

}  // namespace backend::win32

}  // namespace zandrel
