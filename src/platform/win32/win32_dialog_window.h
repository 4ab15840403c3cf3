#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/dialog_window.h"
#include "platform/win32/win32_api.h"

// The Win32 window of a dialog: its template in the system's form and, once
// built, the system's dialog, whose procedure hands events on to the dialog
// object.
class DialogWindow final : public win32::DialogEvents {
public:
    DialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The system's modal run (DialogBoxIndirectParamW); its EndDialog value.
    int RunModal();
    // The same window built modeless and hidden, for runs of other kinds.
    bool Build();
    void End(int result);
    void PaintDefault() { m_paintDefault = true; }

    HWND handle() const { return m_handle; }
    int result() const { return m_result; }

    bool InitDialog(win32::Window window) override;
    void Command(unsigned id) override;
    void SysCommand(unsigned id, std::intptr_t param) override;
    bool Paint() override;
    win32::NativeIcon QueryDragIcon() override;
    // The main window's WM_CLOSE comes from outside while the operator cannot
    // close it (taskkill); it is a request to end. Other dialogs' is IDCANCEL.
    bool Close() override;
    void SessionEnds() override;

private:
    DialogTemplate m_template;
    DialogWindowEvents& m_events;
    HWND m_owner;
    HWND m_handle = nullptr;
    bool m_modeless = false;
    bool m_paintDefault = false;
    int m_result = IDCANCEL;
};

// The dialog window behind a window handle; null for any other window.
DialogWindow* DialogWindowOf(HWND window);

// The system's icon for a layer's icon handle, at the big or small size.
win32::NativeIcon NativeIconOf(HICON icon, bool big);
