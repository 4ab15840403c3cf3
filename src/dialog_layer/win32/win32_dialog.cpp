// The dialog procedure and the system's dialog runs.
#include <memory>

#include "dialog_layer/win32/dialog_template_ex.h"
#include "dialog_layer/win32/win32_backend.h"

namespace zandrel {

namespace backend {
namespace {

DialogEvents* EventsOf(HWND window) {
    return reinterpret_cast<DialogEvents*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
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
