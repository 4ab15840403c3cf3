/*
 * Carries out window operations on a system window handle by passing them to the win32 wrappers.
 * Attach stores the handle in a WindowLink, and the operations on the window fetch it again
 * through GetSafeHwnd, so a window that has been destroyed shows up as null instead of a stale
 * handle. The icons and the copy of the window menu are kept in the object itself until Detach or
 * a change. The free functions at the end pass plain handles and menu items on to the same
 * wrappers.
 */
#include "platform/wnd.h"

#include "platform/modal_services.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_dialog_window.h"
#include "platform/win_app.h"
#include "platform/window_styles.h"

// The system's handle; a window that went away is no longer given out.
class WindowLink {
public:
    explicit WindowLink(HWND window) : window(window) {}

    HWND window;
};

CWnd::CWnd() = default;

CWnd::~CWnd() = default;

HWND CWnd::GetSafeHwnd() const {
    return m_link != nullptr && win32::IsAlive(m_link->window) ? m_link->window : nullptr;
}

bool CWnd::Attach(HWND window) {
    // A link to a dead window does not count, so a new handle can be attached without a Detach in
    // between. A null handle, or a second one beside a live window, is refused.
    if (window == nullptr || GetSafeHwnd() != nullptr) {
        return false;
    }
    m_link = std::make_unique<WindowLink>(window);
    return true;
}

void CWnd::Detach() {
    m_link.reset();
    m_bigIcon = nullptr;
    m_smallIcon = nullptr;
    m_systemMenu.reset();
}

void CWnd::SetWindowText(const std::string& text) { win32::SetText(GetSafeHwnd(), text); }

std::string CWnd::GetWindowText() const { return WindowText(GetSafeHwnd()); }

HWND CWnd::GetDlgItem(int id) const { return win32::DialogItem(GetSafeHwnd(), id); }

void CWnd::SetDlgItemText(int id, const std::string& text) { win32::SetText(GetDlgItem(id), text); }

std::string CWnd::GetDlgItemText(int id) const { return WindowText(GetDlgItem(id)); }

bool CWnd::IsIconic() const { return win32::IsMinimized(GetSafeHwnd()); }

void CWnd::GetClientRect(CRect* rect) const {
    *rect = CRect{};
    win32::ClientSize(GetSafeHwnd(), rect->right, rect->bottom);
}

void CWnd::SetIcon(HICON icon, bool bigIcon) {
    (bigIcon ? m_bigIcon : m_smallIcon) = icon;
    // The icon is remembered above even without a live window, so GetIcon still answers; the
    // window itself is given a converted icon.
    if (const HWND window = GetSafeHwnd()) {
        win32::SetWindowIcon(window, NativeIconOf(icon, bigIcon), bigIcon);
    }
}

HICON CWnd::GetIcon(bool bigIcon) const { return bigIcon ? m_bigIcon : m_smallIcon; }

CMenu* CWnd::GetSystemMenu(bool revert) {
    const HWND window = GetSafeHwnd();
    if (revert) {
        // Destroys the cached menu, so pointers returned by earlier calls must not be used
        // afterwards.
        m_systemMenu.reset();
        win32::WindowMenu(window, true);
        return nullptr;
    }
    if (window == nullptr || (win32::WindowStyle(window) & WS_SYSMENU) == 0) {
        return nullptr;
    }
    // Built on the first request and then kept, so later calls return the same CMenu until revert
    // or Detach.
    if (m_systemMenu == nullptr) {
        // A copy of the system's window menu; what is appended goes to both.
        const win32::Menu menu = win32::WindowMenu(window, false);
        if (menu == nullptr) {
            return nullptr;
        }
        std::vector<MenuItem> items;
        for (const win32::MenuEntry& entry : win32::MenuEntries(menu)) {
            items.push_back(MenuItem{entry.flags, entry.id, entry.text});
        }
        m_systemMenu = std::make_unique<CMenu>(menu, std::move(items));
    }
    return m_systemMenu.get();
}

LRESULT CWnd::BackendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_ICONERASEBKGND and the rest: the system's window does the work.
    return win32::Send(GetSafeHwnd(), message, wParam, lParam);
}

void CWnd::OnSysCommand(UINT id, LPARAM param) {
    if (const HWND window = GetSafeHwnd()) {
        win32::DefaultSysCommand(window, id, param);
    }
}

std::string WindowText(HWND window) { return win32::WindowText(window); }

HWND GetWindow(HWND window, UINT relation) { return win32::RelatedWindow(window, relation); }

int GetDlgCtrlID(HWND control) { return win32::DialogControlId(control); }

bool IsWindowVisible(HWND window) { return win32::IsVisible(window); }

HWND GetFocus() { return win32::FocusedWindow(); }

bool AppendNativeMenuItem(HMENU menu, const MenuItem& item) {
    return win32::AppendMenuEntry(menu, win32::MenuEntry{item.flags, item.id, item.text});
}
