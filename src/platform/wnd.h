#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/icon.h"
#include "platform/menu.h"
#include "platform/message_map.h"
#include "platform/win_types.h"

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A window: a dialog or one of its controls. It refers to its widget and
// forgets it when the widget goes away.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    bool Attach(QWidget* widget);
    void Detach();

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    QWidget* GetDlgItem(int id) const;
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

protected:
    // Default processing of a window-menu command: close closes the window.
    void OnSysCommand(UINT id, LPARAM param);

    // Opens the window menu at a global position and carries out the choice.
    void TrackSystemMenu(const QPoint& globalPosition);

private:
    QPointer<QWidget> m_hWnd;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::unique_ptr<CMenu> m_systemMenu;
};

// The text a control shows, whatever kind of control it is.
QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);

// Control identifiers and window styles live on the widgets as properties.
inline constexpr const char* kControlIdProperty = "controlId";
inline constexpr const char* kWindowStyleProperty = "windowStyle";
