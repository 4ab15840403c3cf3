/*
 * Forwards the list box operations to the backend under the control's window handle and keeps no
 * items or selection here. Without a handle nothing changes and the answer is LB_ERR, or null for
 * item data and 0 for the fitted extent, so a list can be filled only once its window exists.
 */
#include "dialog_layer/list_box.h"

#include "dialog_layer/backend.h"

namespace zandrel {

int CListBox::GetCount() const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxCount(list) : LB_ERR;
}

int CListBox::InsertString(int index, const std::string& text) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxInsert(list, index, text) : LB_ERR;
}

// Maps the backend's true to 0 and its false to LB_ERR. Without a handle `data` is not passed on,
// and what it alone owns is released as the call ends.
int CListBox::SetOwnedItemData(int index, std::shared_ptr<void> data) {
    const HWND list = GetSafeHwnd();
    return list != nullptr && backend::ListBoxSetOwnedData(list, index, std::move(data)) ? 0 : LB_ERR;
}

void* CListBox::GetItemDataPtr(int index) const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxData(list, index) : nullptr;
}

int CListBox::GetText(int index, std::string& text) const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxText(list, index, text) : LB_ERR;
}

int CListBox::GetCurSel() const {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxSelection(list) : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxSelect(list, index) : LB_ERR;
}

int CListBox::DeleteString(int index) {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxDelete(list, index) : LB_ERR;
}

void CListBox::ResetContent() {
    if (const HWND list = GetSafeHwnd()) {
        backend::ListBoxClear(list);
    }
}

int CListBox::FitHorizontalExtent() {
    const HWND list = GetSafeHwnd();
    return list != nullptr ? backend::ListBoxFitHorizontalExtent(list) : 0;
}

}  // namespace zandrel
