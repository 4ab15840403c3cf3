/*
 * Ties a C++ object to a system window it does not own and passes work on to the backend. Nearly
 * every member first goes through GetSafeHwnd, so once the window is gone calls do nothing or give
 * empty answers. The object itself remembers the icons and a copy of the window menu, which last
 * until Detach. SendMessage does not post to the system: it calls the object's message map
 * handlers or members directly.
 */
#include "dialog_layer/wnd.h"

#include <variant>

#include "dialog_layer/backend.h"
#include "dialog_layer/end_request.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/win_app.h"
#include "dialog_layer/window_styles.h"

namespace zandrel {

CWnd::CWnd() = default;

CWnd::~CWnd() = default;

// A window that went away is no longer given out.
HWND CWnd::GetSafeHwnd() const {
    return backend::IsAlive(m_hWnd) ? m_hWnd : nullptr;
}

// Refuses null, and refuses to replace a window that still exists; one that has gone may be
// replaced without Detach, but the remembered icons and menu copy then remain.
bool CWnd::Attach(HWND window) {
    if (window == nullptr || GetSafeHwnd() != nullptr) {
        return false;
    }
    m_hWnd = window;
    return true;
}

// The window itself is not destroyed. Menu pointers that GetSystemMenu gave out become invalid
// here.
void CWnd::Detach() {
    m_hWnd = nullptr;
    bigIcon_ = nullptr;
    smallIcon_ = nullptr;
    systemMenu_.reset();
}

void CWnd::SetWindowText(const std::string& text) {
    backend::SetText(GetSafeHwnd(), text);
}

std::string CWnd::GetWindowText() const {
    return backend::WindowText(GetSafeHwnd());
}

HWND CWnd::GetDlgItem(int id) const {
    const HWND window = GetSafeHwnd();
    return window != nullptr ? backend::DialogItem(window, id) : nullptr;
}

void CWnd::SetDlgItemText(int id, const std::string& text) {
    backend::SetText(GetDlgItem(id), text);
}

std::string CWnd::GetDlgItemText(int id) const {
    return backend::WindowText(GetDlgItem(id));
}

void CWnd::DragAcceptFiles(bool accept) {
    if (const HWND window = GetSafeHwnd()) backend::AcceptDroppedFiles(window, accept);
}

bool CWnd::IsIconic() const {
    return backend::IsMinimized(GetSafeHwnd());
}

void CWnd::GetClientRect(CRect* rect) const {
    *rect = CRect{};
    // The origin stays at 0, 0, so width and height serve as the right and bottom edges. With no
    // window all four stay 0.
    if (const HWND window = GetSafeHwnd()) {
        backend::ClientSize(window, rect->right, rect->bottom);
    }
}

// The icon is remembered even without a window, but Attach does not send it on later.
void CWnd::SetIcon(HICON icon, bool bigIcon) {
    (bigIcon ? bigIcon_ : smallIcon_) = icon;
    if (const HWND window = GetSafeHwnd()) {
        backend::SetWindowIcon(window, icon, bigIcon);
    }
}

HICON CWnd::GetIcon(bool bigIcon) const {
    return bigIcon ? bigIcon_ : smallIcon_;
}

CMenu* CWnd::GetSystemMenu(bool revert) {
    const HWND window = GetSafeHwnd();
    std::vector<MenuItem> items;
    // Dropping the copy invalidates pointers given out before; the next call without revert reads
    // the menu anew.
    if (revert) {
        systemMenu_.reset();
        if (window != nullptr) backend::WindowMenu(window, true, items);
        return nullptr;
    }
    if (window == nullptr || (backend::WindowStyle(window) & WS_SYSMENU) == 0) {
        return nullptr;
    }
    if (systemMenu_ == nullptr) {
        // A copy of the window menu; what is appended goes to both.
        const HMENU menu = backend::WindowMenu(window, false, items);
        // Entries without a native handle are still enough for a copy; only when both are missing
        // is there no menu.
        if (menu == nullptr && items.empty()) {
            return nullptr;
        }
        systemMenu_ = std::make_unique<CMenu>(menu, std::move(items));
    }
    return systemMenu_.get();
}

// Once an end has been requested the answer is IDOK whatever the type, without showing anything.
int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    // The application is ending at the system's request: nobody is there to answer.
    if (AfxEndRequested()) return IDOK;
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption.empty() ? AfxGetAppName() : caption;
    request.type = type;
    return AfxGetModalServices().ShowMessageBox(GetSafeHwnd(), request);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The command id is in the low 16 bits, the rest is dropped: 0x00010064 runs command
            // 100.
            OnCmdMsg(static_cast<UINT>(wParam & 0xFFFF));
            return 0;
        case WM_SYSCOMMAND:
            // A handler in the message map replaces the default processing, so it must call
            // OnSysCommand itself for commands it does not treat.
            if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::SysCommand, 0)) {
                (this->*std::get<SysCommandHandler>(entry->handler))(static_cast<UINT>(wParam), lParam);
            } else {
                OnSysCommand(static_cast<UINT>(wParam), lParam);
            }
            return 0;
        case WM_QUERYDRAGICON:
            if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::QueryDragIcon, 0)) {
                return reinterpret_cast<LRESULT>((this->*std::get<QueryDragIconHandler>(entry->handler))());
            }
            return 0;
        case WM_SETICON: {
            const bool bigIcon = wParam == ICON_BIG;
            // Read before SetIcon overwrites it, since the sender is given the icon that was there
            // before.
            const HICON previous = GetIcon(bigIcon);
            SetIcon(reinterpret_cast<HICON>(lParam), bigIcon);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_ICONERASEBKGND:
            if (const HWND window = GetSafeHwnd()) {
                backend::EraseIconBackground(window, reinterpret_cast<HDC>(wParam));
            }
            // Reports the background as erased even when there is no window.
            return 1;
        default:
            return 0;
    }
}

void CWnd::OnSysCommand(UINT id, LPARAM param) {
    if (const HWND window = GetSafeHwnd()) {
        backend::DefaultSysCommand(window, id, param);
    }
}

// This and the functions below take the handle as given, without the check for a living window
// that the members make.
std::string WindowText(HWND window) {
    return backend::WindowText(window);
}

HWND GetWindow(HWND window, UINT relation) {
    return backend::RelatedWindow(window, relation);
}

int GetDlgCtrlID(HWND control) {
    return backend::ControlId(control);
}

bool IsWindowVisible(HWND window) {
    return backend::IsVisible(window);
}

HWND GetFocus() {
    return backend::FocusedWindow();
}

}  // namespace zandrel
