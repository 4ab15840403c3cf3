#pragma once

#include <memory>
#include <string>

#include "dialog_layer/icon.h"
#include "dialog_layer/menu.h"
#include "dialog_layer/message_map.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

// A window: a dialog or one of its controls. It refers to its window and
// forgets it when the window goes away.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const;
    bool Attach(HWND window);
    void Detach();

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    HWND GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;

    bool IsIconic() const;
    void GetClientRect(CRect* rect) const;
    void SetIcon(HICON icon, bool bigIcon);
    HICON GetIcon(bool bigIcon) const;

    // The window's own copy of its window menu (null for a window without
    // one). With revert the copy is dropped and null returned.
    CMenu* GetSystemMenu(bool revert);

    // The window's own message box; an empty caption means the application's name.
    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = MB_OK);

    // Delivers one of the window messages the dialogs use to this window:
    // WM_COMMAND, WM_SYSCOMMAND, WM_QUERYDRAGICON, WM_SETICON and, with a
    // paint context's handle, WM_ICONERASEBKGND.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Lets files and folders be dropped on the window from the system's file manager.
    void DragAcceptFiles(bool accept = true);

protected:
    // Default processing of a window-menu command: close closes the window.
    void OnSysCommand(UINT id, LPARAM param);

private:
    HWND m_hWnd = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<CMenu> systemMenu_;
};

// What anyone may ask about a window by its handle; null handles give
// empty answers.

// The caption of a window, the text of a control, whatever kind it is.
std::string WindowText(HWND window);
// GW_CHILD: the first control, GW_HWNDNEXT: the next one in creation
// order, GW_OWNER: the window that owns a dialog; null when there is none.
HWND GetWindow(HWND window, UINT relation);
int GetDlgCtrlID(HWND control);
bool IsWindowVisible(HWND window);
// The control or window with the keyboard focus.
HWND GetFocus();

}  // namespace zandrel
