#pragma once

#include <memory>
#include <string>

#include "dialog_layer/wnd.h"

namespace zandrel {

// A list box control with the original platform's index semantics: indices
// from 0, LB_ERR for a bad index or no selection, inserting at the count
// appends. Item data is kept with its item: the list box owns what it
// points to and releases it when the item is deleted, the list cleared or
// the list box destroyed.
class CListBox : public CWnd {
public:
    int GetCount() const;

    // Inserts at `index` (-1 appends); returns the new item's index or LB_ERR.
    int InsertString(int index, const std::string& text);

    template <class T>
    int SetItemDataPtr(int index, std::unique_ptr<T> data) {
        return SetOwnedItemData(index, std::shared_ptr<void>(std::move(data)));
    }
    // The address stored with the item; null for none or a bad index.
    void* GetItemDataPtr(int index) const;

    int GetText(int index, std::string& text) const;  // length, or LB_ERR
    int GetCurSel() const;
    int SetCurSel(int index);

    // Returns the number of items left, or LB_ERR. The selection stays on
    // its item; when that item is the one deleted, nothing is selected.
    int DeleteString(int index);
    void ResetContent();

    // Scrolls as far as the widest item reaches, with WS_HSCROLL; its width in pixels.
    int FitHorizontalExtent();

private:
    int SetOwnedItemData(int index, std::shared_ptr<void> data);
};

}  // namespace zandrel
