// Where the backend's windows open: centred on their owner, or on the
// screen when they have none.
#include "dialog_layer/placement.h"
#include "dialog_layer/win32/win32_backend.h"

namespace zandrel {

namespace backend::win32 {
namespace {

placement::Rect FromRect(const RECT& rect) {
    return placement::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// The message box being waited for on this thread; see CentredMessageBox.
thread_local HWND t_boxOwner = nullptr;
thread_local HHOOK t_boxHook = nullptr;

// The system places its message box in the middle of the screen. It is
// moved once its own initialisation has sized it, before it shows.
LRESULT CALLBACK CentreBoxWhenInitialised(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG && ::GetWindow(call->hwnd, GW_OWNER) == t_boxOwner) {
        CentreOnOwner(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void CentreOnOwner(HWND window) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) {
        return;
    }
    // An owner that cannot be seen gives no middle to go by: the screen does.
    const HWND owner = ::GetWindow(window, GW_OWNER);
    const bool byOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    const HMONITOR monitor = byOwner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
        return;
    }
    RECT over = info.rcWork;
    if (byOwner) {
        GetWindowRect(owner, &over);
    }
    const placement::Point at =
        placement::CentredOn(FromRect(over), frame.right - frame.left, frame.bottom - frame.top, FromRect(info.rcWork));
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CentredMessageBox::CentredMessageBox(HWND owner) {
    // One box at a time: a box opened from within another's run keeps the system's place.
    if (t_boxHook == nullptr && owner != nullptr) {
        t_boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, CentreBoxWhenInitialised, nullptr, GetCurrentThreadId());
        t_boxOwner = owner;
        hooked_ = t_boxHook != nullptr;
    }
}

CentredMessageBox::~CentredMessageBox() {
    if (hooked_) {
        UnhookWindowsHookEx(t_boxHook);
        t_boxHook = nullptr;
        t_boxOwner = nullptr;
    }
}

}  // namespace backend::win32

}  // namespace zandrel
