/*
 * Forwards the list operations to the system's list box through the control's window handle.
 * Without a window, the methods that return an int give LB_ERR, GetItemDataPtr gives null and
 * ResetContent does nothing.
 */
#include "platform/list_box.h"

#include "platform/win32/win32_api.h"

// The system's list box already has the index semantics of the layer.

int CListBox::GetCount() const {
    // LB_ERR is -1, so a missing window differs from an empty list, whose count is 0.
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxCount(list) : LB_ERR;
}

int CListBox::InsertString(int index, const std::string& text) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxInsert(list, index, text) : LB_ERR;
}

int CListBox::SetOwnedItemData(int index, std::shared_ptr<void> data) {
    const HWND list = GetSafeHwnd();
    // The && is evaluated before the ?:, so `data` is moved only when a window exists.
    return list != nullptr && win32::ListBoxSetOwnedData(list, index, std::move(data)) ? 0 : LB_ERR;
}

void* CListBox::GetItemDataPtr(int index) const {
    // The pointer is borrowed: the list's share of the data lasts only as long as the item.
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxData(list, index) : nullptr;
}

int CListBox::GetText(int index, std::string& text) const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxText(list, index, text) : LB_ERR;
}

int CListBox::GetCurSel() const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxSelection(list) : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxSelect(list, index) : LB_ERR;
}

int CListBox::DeleteString(int index) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? win32::ListBoxDelete(list, index) : LB_ERR;
}

void CListBox::ResetContent() {
    if (const HWND list = GetSafeHwnd()) {
        win32::ListBoxClear(list);
    }
}
