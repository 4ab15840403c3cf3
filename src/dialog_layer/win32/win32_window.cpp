// Windows, controls, menus and painting, over the system's calls.
#include <algorithm>
#include <memory>

#include "base/windows_text.h"
#include "dialog_layer/win32/win32_backend.h"

namespace zandrel {

namespace backend {

bool IsAlive(Window window) {
    return window != nullptr && IsWindow(window);
}

// Gives UTF-8 text, empty for null and for an icon label.
std::string WindowText(Window window) {
    if (window == nullptr) {
        return {};
    }
    // An icon label's text is its icon, not words.
    wchar_t className[16] = {};
    // The buffer cuts a longer class name to 15 characters, which still cannot equal the six
    // letters of Static.
    GetClassNameW(window, className, 16);
    // Class names compare without regard to case. The mask drops the other style bits, so an icon
    // label is recognised whatever else its style says.
    if (lstrcmpiW(className, L"Static") == 0 && (GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        return {};
    }
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The length asked for is only an upper bound, so the count really copied decides where the
    // text ends. For "abc" the buffer holds 4 characters, the last for the terminating zero, and 3
    // are kept.
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return Utf8FromWide(std::wstring_view(text.data(), static_cast<std::size_t>(copied)));
}

void SetText(Window window, const std::string& text) {
    if (window != nullptr) {
        SetWindowTextW(window, WideFromUtf8(text).c_str());
    }
}

Window DialogItem(Window dialog, int id) {
    return dialog != nullptr ? ::GetDlgItem(dialog, id) : nullptr;
}

int ControlId(Window control) {
    return control != nullptr ? ::GetDlgCtrlID(control) : 0;
}

Window RelatedWindow(Window window, unsigned relation) {
    return window != nullptr ? ::GetWindow(window, relation) : nullptr;
}

bool IsVisible(Window window) {
    return window != nullptr && ::IsWindowVisible(window);
}

bool IsMinimized(Window window) {
    return window != nullptr && ::IsIconic(window);
}

Window FocusedWindow() {
    return ::GetFocus();
}

std::uint32_t WindowStyle(Window window) {
    return window != nullptr ? static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE)) : 0;
}

// The rectangle starts as zeros, so a null window, or a failed call, gives 0 by 0.
void ClientSize(Window window, int& width, int& height) {
    RECT rect{};
    if (window != nullptr) {
        ::GetClientRect(window, &rect);
    }
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

// Goes straight to the system's default processing instead of sending a message, so a window's own
// handler can end here without being entered again.
void DefaultSysCommand(Window window, unsigned id, std::intptr_t param) {
    DefWindowProcW(window, WM_SYSCOMMAND, id, param);
}

// The icon comes from the executable's own resources. It is loaded shared: the system owns the
// handle, and callers must not destroy it.
HICON win32::NativeIcon(const IconResource* icon, bool big) {
    if (icon == nullptr) {
        return nullptr;
    }
    const int width = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    const int height = GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon->id), IMAGE_ICON, width,
                                         height, LR_DEFAULTCOLOR | LR_SHARED));
}

// A null icon sends a null handle, which takes the window's icon away.
void SetWindowIcon(Window window, const IconResource* icon, bool big) {
    SendMessageW(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(win32::NativeIcon(icon, big)));
}

// Appends to the entries without clearing them. With revert the system puts its standard menu
// back, so there is no handle to return and the entries stay untouched.
Menu WindowMenu(Window window, bool revert, std::vector<MenuItem>& entries) {
    const HMENU menu = window != nullptr ? ::GetSystemMenu(window, revert) : nullptr;
    if (revert) {
        return nullptr;
    }
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        // The call overwrites this field with the text's length, so the structure is set up anew
        // for each item. Longer texts are cut to fit.
        info.cch = 256;
        // TRUE makes the number a position, not a command id. An item that cannot be read is left
        // out, and later entries then move up by one against the menu.
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            continue;
        }
        if ((info.fType & MFT_SEPARATOR) != 0) {
            entries.push_back(MenuItem{MF_SEPARATOR, 0, {}});
        } else {
            entries.push_back(MenuItem{MF_STRING, info.wID, Utf8FromWide(text)});
        }
    }
    return menu;
}

bool AppendMenuItem(Menu menu, const MenuItem& entry) {
    // The separator flag is tested first, so such an entry's id and text are ignored.
    if ((entry.flags & MF_SEPARATOR) != 0) {
        return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
    }
    return AppendMenuW(menu, entry.flags, entry.id, WideFromUtf8(entry.text).c_str()) != FALSE;
}

int ListBoxCount(Window list) {
    return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// An index of -1 appends at the end. Negative results, out of space included, are all reported as
// LB_ERR.
int ListBoxInsert(Window list, int index, const std::string& text) {
    const std::wstring wide = WideFromUtf8(text);
    const LRESULT at =
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide.c_str()));
    return at < 0 ? LB_ERR : static_cast<int>(at);
}

// Returns the length in UTF-8 bytes, not characters: a lone "é" gives 2. On failure the caller's
// text is left as it was.
int ListBoxText(Window list, int index, std::string& text) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return LB_ERR;
    }
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide.data()));
    if (copied < 0) {
        return LB_ERR;
    }
    text = Utf8FromWide(std::wstring_view(wide.data(), static_cast<std::size_t>(copied)));
    return static_cast<int>(text.size());
}

int ListBoxSelection(Window list) {
    return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}

// An index of -1 clears the selection, and the list box answers that with LB_ERR too, so this
// result alone does not prove a failure.
int ListBoxSelect(Window list, int index) {
    return static_cast<int>(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int ListBoxDelete(Window list, int index) {
    return static_cast<int>(SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

void ListBoxClear(Window list) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

// The item's data is a pointer to a shared_ptr on the heap, the holder, which keeps the object
// alive for as long as the item has it.
bool ListBoxSetOwnedData(Window list, int index, std::shared_ptr<void> data) {
    if (index < 0 || index >= ListBoxCount(list)) {
        return false;
    }
    // The dialog procedure frees the holder at WM_DELETEITEM.
    const LRESULT previous = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // The holder belongs to this function until the list box has taken it: if storing fails it is
    // freed on return, and the item keeps its previous data.
    auto holder = std::make_unique<std::shared_ptr<void>>(std::move(data));
    if (SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(holder.get())) ==
        LB_ERR) {
        return false;
    }
    holder.release();
    // The old holder goes only after the new one is in place, so the item never points at freed
    // memory. Zero means that the item had none.
    if (previous != 0 && previous != LB_ERR) {
        delete reinterpret_cast<std::shared_ptr<void>*>(previous);
    }
    return true;
}

// The pointer is borrowed. It may dangle once the item is deleted or given other data, unless
// someone else shares the object.
void* ListBoxData(Window list, int index) {
    if (index < 0 || index >= ListBoxCount(list)) {
        return nullptr;
    }
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == 0 || data == LB_ERR) {
        return nullptr;
    }
    return reinterpret_cast<std::shared_ptr<void>*>(data)->get();
}

int ListBoxFitHorizontalExtent(Window list) {
    const HDC dc = GetDC(list);
    if (dc == nullptr) {
        return 0;
    }
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
    // A fresh device context does not carry the control's font, so widths would be wrong without
    // selecting it. With no font set, the context's default is measured.
    const HGDIOBJ before = font != nullptr ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    const int count = ListBoxCount(list);
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (ListBoxText(list, i, text) < 0) continue;
        const std::wstring wide = WideFromUtf8(text);
        SIZE size{};
        if (GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size) != FALSE) {
            widest = std::max(widest, static_cast<int>(size.cx));
        }
    }
    // The context gets its earlier font back before it is released.
    if (before != nullptr) SelectObject(dc, before);
    ReleaseDC(list, dc);
    // The list box draws its items from a small left margin.
    const int extent = widest > 0 ? widest + 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    // A widest text of 120 pixels and an edge of 2 give 124. An empty list gives 0, which leaves
    // nothing to scroll.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    return extent;
}

// The system's paint of one window, BeginPaint to EndPaint.
class PaintSession {
public:
    explicit PaintSession(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    // EndPaint must match a BeginPaint that succeeded, so a null context skips it.
    ~PaintSession() {
        if (dc_ != nullptr) {
            ::EndPaint(window_, &paint_);
        }
    }
    // A copy would end the same paint twice.
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    HDC dc() const { return dc_; }

private:
    HWND window_;
    // Must stay declared before dc_: members initialise in this order, and the braces would
    // otherwise clear what BeginPaint had filled in.
    PAINTSTRUCT paint_{};
    HDC dc_;
};

void PaintSessionEnd::operator()(PaintSession* session) const {
    delete session;
}

// The session exists even if the system gave no context; DcOf then returns null.
PaintSessionPtr BeginPaint(Window window) {
    return PaintSessionPtr(new PaintSession(window));
}

PaintDc DcOf(const PaintSession& session) {
    return session.dc();
}

void EraseIconBackground(Window window, PaintDc dc) {
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

bool DrawIcon(PaintDc dc, int x, int y, const IconResource* icon) {
    // Asks for the large size. A null context or an icon that did not load makes the result false.
    const HICON native = win32::NativeIcon(icon, true);
    return dc != nullptr && native != nullptr && ::DrawIcon(dc, x, y, native) != FALSE;
}

int SystemMetric(int index) {
    return GetSystemMetrics(index);
}

// Returns the cursor shown before, as a number to hand to RestoreCursor. Zero means there was
// none, and restoring it shows none.
std::uintptr_t ShowWaitCursor() {
    return reinterpret_cast<std::uintptr_t>(SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))));  // IDC_WAIT
}

void RestoreCursor(std::uintptr_t previous) {
    SetCursor(reinterpret_cast<HCURSOR>(previous));
}

}  // namespace backend

}  // namespace zandrel
