/*
 * Plays the operator on Win32 windows of the calling thread by sending or posting the messages
 * that mouse, keyboard and system would bring, and reads back what the system reports about
 * windows, cursor and settings places. Keys and queued messages pass through Deliver, so the
 * dialog manager sees them first, while mouse messages are sent straight to the window. Input
 * functions drain the queue with DispatchPending, so that posted follow-ups are handled before
 * they return. The watch for a modal window is the only state kept between calls; a thread timer
 * serves it, so it needs a message loop running on this thread.
 */
#include <windows.h>

#include <shlobj.h>
#include <windowsx.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "native_input.h"

namespace zandrel {

namespace native_input {
namespace {

// The first call, without a buffer, only counts the UTF-8 bytes, and the second fills them in.
// Empty text returns early because WideCharToMultiByte treats a length of zero as an error.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The message goes through the dialog manager first, as the modal loop
// hands it on.
void Deliver(MSG message) {
    // GA_ROOT follows parents but not owners, so a control's key goes to its own dialog, and a
    // message box's key stays with the box. A thread timer's message has no window: `dialog` is
    // then null and DispatchMessageW runs the timer's callback.
    const HWND dialog = GetAncestor(message.hwnd, GA_ROOT);
    // When IsDialogMessageW returns true it has already handled the message; dispatching it again
    // would deliver it twice.
    if (dialog == nullptr || !IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

MSG Message(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    MSG message{};
    message.hwnd = window;
    message.message = id;
    message.wParam = wParam;
    message.lParam = lParam;
    return message;
}

// `client` is relative to the window's client area. The messages are sent, so a handler that runs
// a modal loop holds this call until that loop ends; a WhenModalShown watch for it must be set
// beforehand.
void Click(HWND window, POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    DispatchPending();
}

}  // namespace

bool ShowAndActivate(Window dialog) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetForegroundWindow(dialog);
    SetActiveWindow(dialog);
    DispatchPending();
    // GetActiveWindow knows only the calling thread's windows, so the dialog must belong to this
    // thread.
    return GetActiveWindow() == dialog;
}

void Hide(Window dialog) {
    ShowWindow(dialog, SW_HIDE);
}

void ClickCenter(Window control) {
    RECT rect{};
    GetClientRect(control, &rect);
    Click(control, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool ClickListItem(Window list, int index) {
    RECT rect{};
    // LB_ERR means the list has no such item; nothing is clicked then.
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) == LB_ERR) {
        return false;
    }
    Click(list, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return true;
}

void PressKey(Window target, unsigned virtualKey) {
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and bits 16 to 23 the scan code; the release also sets bits
    // 30 and 31, "was down" and "going up". Return with scan code 0x1C gives 0x001C0001 down and
    // 0xC01C0001 up. 3LL keeps the shift from overflowing a 32-bit int.
    Deliver(Message(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16)));
    // The WM_CHAR that TranslateMessage may have posted is handled before the key goes up.
    DispatchPending();
    Deliver(Message(target, WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16) | (3LL << 30)));
    DispatchPending();
}

void TypeText(Window edit, const std::string& text) {
    SetFocus(edit);
    // Selects the whole text, so that the first character typed replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    if (wide.empty()) {
        // Typing nothing over a selection: the Delete key removes it.
        SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
        SendMessageW(edit, WM_KEYUP, VK_DELETE, 0);
    }
    // One WM_CHAR per UTF-16 unit: a character beyond the basic plane, such as an emoji, arrives
    // as two surrogates.
    for (wchar_t unit : wide) {
        SendMessageW(edit, WM_CHAR, unit, 1);
    }
    DispatchPending();
}

void CloseBox(Window window) {
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    DispatchPending();
}

void RightClick(Window window) {
    POINT screen{2, 2};
    ClientToScreen(window, &screen);
    // Labels and frames are transparent to the mouse: the click falls through to their parent.
    HWND target = window;
    // WM_NCHITTEST takes screen coordinates, so the point is kept in those while climbing and
    // turned into client coordinates only for the window that finally takes the click.
    while (GetParent(target) != nullptr &&
           SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) {
        target = GetParent(target);
    }
    POINT client = screen;
    ScreenToClient(target, &client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // The system makes WM_CONTEXTMENU of the button's release.
    SendMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageW(target, WM_RBUTTONUP, 0, at);
    DispatchPending();
}

void WindowOrigin(Window window, int& x, int& y) {
    RECT frame{};
    GetWindowRect(window, &frame);
    x = frame.left;
    y = frame.top;
}

Box WindowFrame(Window window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return Box{frame.left, frame.top, frame.right, frame.bottom};
}

Box WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The main screen's upper left corner is the origin of the desktop's coordinates, so the point
    // 0,0 finds it. GetMonitorInfoW fails unless cbSize is set first.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return Box{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

void MoveTo(Window window, int left, int top) {
    // The flags make the call ignore the zero size and the null insert-after window, and keep the
    // activation as it is.
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DispatchPending();
}

namespace {

// A watch not yet served: what to call, and how many timer ticks have found no modal window. It
// lives on the heap, owned by g_modalWatch until WatchForModal takes it over.
struct ModalWatch {
    std::function<void(HWND)> look;
    int ticks = 0;
};
ModalWatch* g_modalWatch = nullptr;

// A modal window is recognised by its disabled owner. Returning FALSE ends the enumeration at the
// first match, which is stored through `found`.
BOOL CALLBACK FindModal(HWND window, LPARAM found) {
    const HWND owner = GetWindow(window, GW_OWNER);
    if (IsWindowVisible(window) && owner != nullptr && !IsWindowEnabled(owner)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK WatchForModal(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&window));
    // 500 ticks of 20 ms make the ten seconds, after which `look` is called with null.
    if (window == nullptr && ++g_modalWatch->ticks < 500) return;
    // Timer and global are cleared before `look` runs: it may run a message loop, where the timer
    // would fire again, or set a new watch. The unique_ptr frees the old one afterwards.
    KillTimer(nullptr, timer);
    std::unique_ptr<ModalWatch> watch(g_modalWatch);
    g_modalWatch = nullptr;
    watch->look(window);
}

}  // namespace

void WhenModalShown(std::function<void(Window window)> look) {
    delete g_modalWatch;
    g_modalWatch = new ModalWatch{std::move(look)};
    // A thread timer: whatever message loop runs on this thread runs it.
    SetTimer(nullptr, 0, 20, WatchForModal);
}

void WindowMenuCommand(Window window, unsigned command) {
    // TrackPopupMenu posts the system menu's choice to its window.
    PostMessageW(window, WM_SYSCOMMAND, command, 0);
    DispatchPending();
}

// The null window takes messages for every window of the thread as well as its thread timers.
// Messages that handlers post meanwhile are dispatched too, since the loop ends only on an empty
// queue.
void DispatchPending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        Deliver(message);
    }
}

bool PostCloseAndWait(Window window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    const ULONGLONG limit = GetTickCount64() + 10000;
    for (;;) {
        DispatchPending();
        // Also true once the window is destroyed, so hiding and destroying both count as closed.
        if (!IsWindowVisible(window)) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= limit) return false;
        // Sleeps until new input arrives or the time is up: 4 seconds in, it waits at most 6000
        // ms. The check above keeps the unsigned difference from wrapping.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(limit - now), QS_ALLINPUT);
    }
}

bool DropFiles(Window window, const std::vector<std::string>& paths) {
    // The system hands a drop on a control to the nearest window up that takes drops.
    while (window != nullptr && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) {
        // For a popup GetParent would return the owner, which must not receive the drop; the climb
        // therefore goes on only from child windows.
        window = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window) : nullptr;
    }
    if (window == nullptr) return false;
    // DROPFILES, then the wide paths, each ended by a null, and one more null.
    std::wstring names;
    for (const std::string& path : paths) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
        names += wide;
        names += L'\0';
    }
    names += L'\0';
    // Two paths of four characters give 4+1+4+1+1 = 11 units, so 22 bytes follow the header.
    const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory, so the header's fields not set below, such as the drop
    // point, read as zero.
    const HGLOBAL drop = GlobalAlloc(GHND, bytes);
    if (drop == nullptr) return false;
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(drop);
    // The window's DragFinish frees the handle.
    if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        // A failed post leaves the handle with this function.
        GlobalFree(drop);
        return false;
    }
    DispatchPending();
    return true;
}

bool WaitCursorShown() {
    // LoadCursorW returns the system's shared cursor, so comparing handles is enough.
    return GetCursor() != nullptr && GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
}

std::string ModulePath() {
    wchar_t path[MAX_PATH * 4] = {};
    // A null module means the running executable. The returned length leaves out the terminator
    // and is 0 on failure, which gives an empty string.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return Narrow(std::wstring(path, length));
}

std::vector<std::string> SettingsPlaces() {
    std::vector<std::string> places;
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &software) == ERROR_SUCCESS) {
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // Set anew on each turn: the call takes the buffer's size in it and returns the name's
            // length. Key names have at most 255 characters, so 256 leaves room for the
            // terminator.
            DWORD length = 256;
            if (RegEnumKeyExW(software, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            places.push_back("HKCU\\Software\\" + Narrow(std::wstring(name, length)));
        }
        RegCloseKey(software);
    }
    for (int folder : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) {
            std::error_code error;
            // Lists only the folder's direct entries. With the error code, a folder that cannot be
            // opened gives no entries instead of throwing.
            for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
                places.push_back(Narrow(entry.path().wstring()));
            }
        }
    }
    return places;
}

}  // namespace native_input

}  // namespace zandrel
