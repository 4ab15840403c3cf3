/*
 * Carries out the list box calls on a QListWidget that is looked up from the window handle each
 * time, so the widget holds all the state. Rows are ListBoxItem objects, which pair the text with
 * a shared pointer to the caller's data. A missing list or row is reported as LB_ERR, or as null
 * by GetItemDataPtr.
 */
#include "platform/list_box.h"

#include <QListWidget>

#include "platform/qt/qt_widgets.h"

namespace {

class ListBoxItem final : public QListWidgetItem {
public:
    explicit ListBoxItem(const QString& text) : QListWidgetItem(text) {}

    // The row's share of the data; it is released when the item is deleted.
    std::shared_ptr<void> data;
};

ListBoxItem* ItemAt(QListWidget* list, int index) {
    if (list == nullptr || index < 0 || index >= list->count()) {
        return nullptr;
    }
    return dynamic_cast<ListBoxItem*>(list->item(index));
}

QListWidget* ListOf(const CListBox& listBox) { return qobject_cast<QListWidget*>(WidgetOf(listBox.GetSafeHwnd())); }

}  // namespace

int CListBox::GetCount() const {
    QListWidget* list = ListOf(*this);
    return list != nullptr ? list->count() : LB_ERR;
}

int CListBox::InsertString(int index, const std::string& text) {
    QListWidget* list = ListOf(*this);
    // Both -1 and the count append: with three rows, -1 and 3 each insert at 3.
    if (list == nullptr || index < -1 || index > list->count()) {
        return LB_ERR;
    }
    const int at = index == -1 ? list->count() : index;
    list->insertItem(at, new ListBoxItem(QString::fromStdString(text)));
    return at;
}

int CListBox::SetOwnedItemData(int index, std::shared_ptr<void> data) {
    ListBoxItem* item = ItemAt(ListOf(*this), index);
    if (item == nullptr) {
        return LB_ERR;
    }
    item->data = std::move(data);
    return 0;
}

void* CListBox::GetItemDataPtr(int index) const {
    const ListBoxItem* item = ItemAt(ListOf(*this), index);
    return item != nullptr ? item->data.get() : nullptr;
}

int CListBox::GetText(int index, std::string& text) const {
    const ListBoxItem* item = ItemAt(ListOf(*this), index);
    if (item == nullptr) {
        return LB_ERR;
    }
    text = item->text().toStdString();
    return static_cast<int>(text.size());
}

int CListBox::GetCurSel() const {
    QListWidget* list = ListOf(*this);
    if (list == nullptr) {
        return LB_ERR;
    }
    // Reads the selection and not Qt's current row, since a row can be current without being
    // selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.first());
}

int CListBox::SetCurSel(int index) {
    QListWidget* list = ListOf(*this);
    if (list == nullptr) {
        return LB_ERR;
    }
    // An index out of range, -1 included, clears the selection and still returns LB_ERR.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        return LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::DeleteString(int index) {
    QListWidget* list = ListOf(*this);
    if (ItemAt(list, index) == nullptr) {
        return LB_ERR;
    }
    // Kept as an item pointer because row numbers shift: with row 4 selected, deleting row 1
    // leaves the same item at row 3.
    QListWidgetItem* selected = list->selectedItems().isEmpty() ? nullptr : list->selectedItems().first();
    const bool deletingSelected = selected == list->item(index);
    // takeItem only detaches the item, so it has to be deleted here.
    delete list->takeItem(index);
    // Removing a row moves Qt's current item on and may select it; the
    // original list box leaves the selection alone.
    list->clearSelection();
    if (!deletingSelected && selected != nullptr) {
        list->setCurrentItem(selected, QItemSelectionModel::ClearAndSelect);
    }
    return list->count();
}

void CListBox::ResetContent() {
    if (QListWidget* list = ListOf(*this)) {
        list->clear();
    }
}
