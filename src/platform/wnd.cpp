/*
 * Shows message boxes and dispatches window messages for a window, independent of the backend.
 * SendMessage serves the messages it knows from the message map or the icon accessors and hands
 * the others to BackendMessage. MessageBox goes through the modal services, unless an end request
 * makes it answer at once.
 */
#include "platform/wnd.h"

#include <variant>

#include "platform/end_request.h"
#include "platform/modal_services.h"
#include "platform/win_app.h"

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
    // The messages of the message maps go straight to them on every backend.
    switch (message) {
    case WM_COMMAND:
        // Only the low 16 bits hold the command id: a wParam of 0x10002 arrives as 2.
        OnCmdMsg(static_cast<UINT>(wParam & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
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
        // Read before SetIcon overwrites it, because WM_SETICON answers with the previous icon.
        const HICON previous = GetIcon(bigIcon);
        SetIcon(reinterpret_cast<HICON>(lParam), bigIcon);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return BackendMessage(message, wParam, lParam);
    }
}
