// The progress window of the Win32 backend, and the run of work under it.
#include <windows.h>
// After <windows.h>, which it builds on.
#include <commctrl.h>

#include <thread>
#include <utility>

#include "base/windows_text.h"
#include "dialog_layer/progress.h"
#include "dialog_layer/win32/win32_backend.h"

namespace zandrel {

namespace backend {
namespace {

constexpr wchar_t kClassName[] = L"ZandrelProgressWindow";
constexpr int kAmountId = 100;
constexpr int kBarId = 101;
constexpr int kItemId = 102;

// The layout in dialog units of the owner's font: a line of amounts, the
// bar, the file, and the button at the bottom right.
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 72;
constexpr RECT kAmountRect{7, 7, 233, 17};
constexpr RECT kBarRect{7, 20, 233, 30};
constexpr RECT kItemRect{7, 34, 233, 44};
constexpr RECT kButtonRect{183, 51, 233, 65};

// The running work's end and its window, once shown, while RunWithProgressWindow runs.
HANDLE g_runFinished = nullptr;
HWND g_runWindow = nullptr;

SharedProgress* ProgressOf(HWND window) {
    return reinterpret_cast<SharedProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The button, Esc and the close box ask for a stop; the window goes with the work.
void RequestStop(HWND window) {
    if (SharedProgress* progress = ProgressOf(window)) {
        progress->RequestStop();
    }
    EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
}

LRESULT CALLBACK ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                RequestStop(window);
                return 0;
            }
            break;
        case WM_CLOSE:
            RequestStop(window);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterProgressClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ProgressProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}

// `units` in pixels of the owner's dialog font; plain pixels without a dialog owner.
RECT Pixels(HWND owner, RECT units) {
    if (owner == nullptr || !MapDialogRect(owner, &units)) {
        units = RECT{units.left * 2, units.top * 2, units.right * 2, units.bottom * 2};
    }
    return units;
}

HWND AddControl(HWND window, const wchar_t* className, const std::wstring& text, DWORD style, int id, RECT units,
                HWND owner, HFONT font) {
    const RECT at = Pixels(owner, units);
    HWND control =
        CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                        at.bottom - at.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr && font != nullptr) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return control;
}

// A small modal frame centred on the owner; the caller disabled the owner.
HWND CreateProgressWindow(HWND owner, const ProgressRequest& request, SharedProgress& progress) {
    if (!RegisterProgressClass()) {
        return nullptr;
    }
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME;
    RECT frame = Pixels(owner, RECT{0, 0, kClientWidth, kClientHeight});
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    HWND window = CreateWindowExW(extendedStyle, kClassName, WideFromUtf8(request.caption).c_str(), style, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    win32::CentreOnOwner(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&progress));
    const auto font = owner != nullptr ? reinterpret_cast<HFONT>(SendMessageW(owner, WM_GETFONT, 0, 0)) : nullptr;
    AddControl(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kAmountId, kAmountRect, owner, font);
    HWND bar = AddControl(window, PROGRESS_CLASSW, L"", 0, kBarId, kBarRect, owner, font);
    SendMessageW(bar, PBM_SETRANGE32, 0, kProgressBarRange);
    // A long path loses its middle, never its file name.
    AddControl(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kItemId, kItemRect, owner, font);
    HWND button = AddControl(window, L"BUTTON", WideFromUtf8(request.cancelText), BS_DEFPUSHBUTTON | WS_TABSTOP,
                             IDCANCEL, kButtonRect, owner, font);
    ShowWindow(window, SW_SHOW);
    SetFocus(button);
    return window;
}

void SetTextIfChanged(HWND control, const std::wstring& text) {
    wchar_t shown[1024] = {};
    GetWindowTextW(control, shown, 1024);
    if (text != shown) {
        SetWindowTextW(control, text.c_str());
    }
}

void Refresh(HWND window, const ProgressRequest& request, const SharedProgress& progress) {
    const SharedProgress::Snapshot now = progress.Read();
    if (request.amountText) {
        SetTextIfChanged(GetDlgItem(window, kAmountId), WideFromUtf8(request.amountText(now.done, now.total)));
    }
    SendMessageW(GetDlgItem(window, kBarId), PBM_SETPOS, ProgressBarPosition(now.done, now.total), 0);
    SetTextIfChanged(GetDlgItem(window, kItemId), WideFromUtf8(now.item));
    // A stop asked for elsewhere (an end request) shows as the button's own does.
    if (progress.StopRequested()) EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
}

}  // namespace

void StopRun(SharedProgress& progress) {
    if (g_runWindow != nullptr) {
        RequestStop(g_runWindow);
    } else {
        progress.RequestStop();
    }
}

void win32::WaitForRunToEnd() {
    if (g_runFinished == nullptr) return;
    // A thread that looks at this one's windows meanwhile gets its answers.
    while (MsgWaitForMultipleObjects(1, &g_runFinished, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void RunWithProgressWindow(Window owner, const ProgressRequest& request, SharedProgress& progress,
                           const std::function<void()>& work) {
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE outerRun = std::exchange(g_runFinished, finished);
    std::thread worker([&] {
        work();
        SetEvent(finished);
    });
    // The owner takes no input but keeps painting, as under any modal window.
    const bool ownerDisabled = owner != nullptr && !EnableWindow(owner, FALSE);
    HWND window = nullptr;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG refreshed = 0;
    bool quit = false;
    int quitCode = 0;
    while (MsgWaitForMultipleObjectsEx(1, &finished, kProgressRefreshMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
           WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Kept for the loop that waits for it, once the work has ended.
                quit = true;
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            if (window != nullptr && IsDialogMessageW(window, &message)) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const ULONGLONG now = GetTickCount64();
        if (window == nullptr && now - start >= static_cast<ULONGLONG>(kProgressWindowDelayMs)) {
            window = CreateProgressWindow(owner, request, progress);
            g_runWindow = window;
        }
        if (window != nullptr && now - refreshed >= static_cast<ULONGLONG>(kProgressRefreshMs)) {
            Refresh(window, request, progress);
            refreshed = now;
        }
    }
    worker.join();
    g_runFinished = outerRun;
    g_runWindow = nullptr;
    CloseHandle(finished);
    // The owner takes input again before the window goes, so that it is activated again.
    if (ownerDisabled) {
        EnableWindow(owner, TRUE);
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
    if (quit) {
        PostQuitMessage(quitCode);
    }
}

}  // namespace backend

}  // namespace zandrel
