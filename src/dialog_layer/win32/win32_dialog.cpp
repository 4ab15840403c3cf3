// The dialog procedure and the system's dialog runs.
#include "dialog_layer/win32/win32_backend.h"

#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "base/windows_text.h"
#include "dialog_layer/win32/dialog_template_ex.h"

namespace zandrel {

namespace backend {
namespace {

DialogEvents* EventsOf(HWND window) {
    return reinterpret_cast<DialogEvents*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The paths of a drop from the file manager, as UTF-8; the drop is finished.
std::vector<std::string> TakeDroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
        paths.push_back(Utf8FromWide(path));
    }
    DragFinish(drop);
    return paths;
}

// A list box without LBS_WANTKEYBOARDINPUT tells its dialog nothing of its
// keys: this subclass reports each key press to the dialog's events first.
LRESULT CALLBACK ListKeyProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dialog) {
    if (message == WM_KEYDOWN) {
        auto* events = reinterpret_cast<DialogEvents*>(GetWindowLongPtrW(reinterpret_cast<HWND>(dialog), DWLP_USER));
        if (events != nullptr && events->ListKeyDown(GetDlgCtrlID(list), static_cast<unsigned>(wParam))) {
            return 0;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(list, ListKeyProcedure, 0);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void WatchListKeys(HWND dialog) {
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control != nullptr;
         control = ::GetWindow(control, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        if (GetClassNameW(control, className, 16) > 0 && lstrcmpiW(className, L"ListBox") == 0) {
            SetWindowSubclass(control, ListKeyProcedure, 0, reinterpret_cast<DWORD_PTR>(dialog));
        }
    }
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        WatchListKeys(window);
        // The template gives no place: the system would open it in the corner of the screen or of its owner.
        win32::CentreOnOwner(window);
        // TRUE: the system gives the focus to the first tab stop.
        return reinterpret_cast<DialogEvents*>(lParam)->InitDialog(window) ? TRUE : FALSE;
    }
    DialogEvents* events = EventsOf(window);
    if (events == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_COMMAND:
            // Clicks, Enter and Esc; the notifications of edits and lists are not commands.
            if (HIWORD(wParam) == BN_CLICKED) {
                events->Command(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_SYSCOMMAND:
            // The dialog's handlers fall back on the system's own processing.
            events->SysCommand(static_cast<unsigned>(wParam), lParam);
            return TRUE;
        case WM_PAINT:
            return events->Paint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(win32::NativeIcon(events->QueryDragIcon(), true));
        case WM_CLOSE:
            return events->Close() ? TRUE : FALSE;
        case WM_ENDSESSION:
            // The process may end as soon as this returns: the run stops and
            // removes its temporary file first. WM_QUERYENDSESSION keeps the
            // system's answer, yes, and changes nothing, since the session may yet go on.
            if (wParam != FALSE) {
                events->SessionEnds();
                win32::WaitForRunToEnd();
            }
            SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
            return TRUE;
        case WM_DROPFILES:
            // Finished before the dialog runs, which may open boxes.
            events->DropFiles(TakeDroppedPaths(reinterpret_cast<HDROP>(wParam)));
            return TRUE;
        case WM_DELETEITEM: {
            // The share of an item's data that the list box held (ListBoxSetOwnedData).
            const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
            if (item->CtlType == ODT_LISTBOX && item->itemData != 0) {
                delete reinterpret_cast<std::shared_ptr<void>*>(item->itemData);
            }
            SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

const DLGTEMPLATE* TemplateOf(const std::vector<std::uint8_t>& bytes) {
    // The extended form goes through the plain form's pointer type.
    return reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
}

}  // namespace

int RunModalDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events) {
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateEx(dialogTemplate);
    return static_cast<int>(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), TemplateOf(bytes), owner,
                                                    DialogProcedure, reinterpret_cast<LPARAM>(&events)));
}

Window CreateModelessDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events) {
    // Shown only when its run shows it.
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateEx(dialogTemplate, WS_VISIBLE);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), TemplateOf(bytes), owner, DialogProcedure,
                                      reinterpret_cast<LPARAM>(&events));
}

void DestroyDialog(Window dialog) {
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
}

void EndDialogRun(Window dialog, int result) {
    ::EndDialog(dialog, result);
}

DialogEvents* EventsOfDialog(Window dialog) {
    // Only our dialog procedure keeps its events in DWLP_USER.
    if (dialog == nullptr || reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC)) != DialogProcedure) {
        return nullptr;
    }
    return EventsOf(dialog);
}

void AcceptDroppedFiles(Window dialog, bool accept) {
    DragAcceptFiles(dialog, accept ? TRUE : FALSE);
}

void FocusFirstTabStop(Window dialog) {
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control != nullptr;
         control = ::GetWindow(control, GW_HWNDNEXT)) {
        if ((GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0 && IsWindowEnabled(control)) {
            SetFocus(control);
            return;
        }
    }
}

}  // namespace backend

}  // namespace zandrel
