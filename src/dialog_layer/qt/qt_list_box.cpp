// List boxes over QListWidget, with the original platform's index semantics.
#include <QFontMetrics>
#include <QListWidget>

#include <algorithm>

#include "dialog_layer/backend.h"
#include "dialog_layer/qt/qt_widgets.h"

namespace zandrel {

namespace {

// ListBoxInsert makes its rows of this type, which is what lets ItemAt's cast succeed. The shared
// pointer ties attached data to the row: deleting the item drops its reference.
class ListBoxItem final : public QListWidgetItem {
public:
    explicit ListBoxItem(const QString& text) : QListWidgetItem(text) {}

    std::shared_ptr<void> data_;
};

// One null result covers a null list, a negative index and an index past the end, so callers need
// a single test. With three rows, 0 to 2 pass and 3 does not.
ListBoxItem* ItemAt(QListWidget* list, int index) {
    if (list == nullptr || index < 0 || index >= list->count()) {
        return nullptr;
    }
    return dynamic_cast<ListBoxItem*>(list->item(index));
}

// Null for a null handle and for a widget that is no QListWidget.
QListWidget* ListOf(backend::Window list) {
    return qobject_cast<QListWidget*>(WidgetOf(list));
}

}  // namespace

namespace backend {

int ListBoxCount(Window window) {
    QListWidget* list = ListOf(window);
    return list != nullptr ? list->count() : LB_ERR;
}

int ListBoxInsert(Window window, int index, const std::string& text) {
    QListWidget* list = ListOf(window);
    if (list == nullptr || index < -1 || index > list->count()) {
        return LB_ERR;
    }
    // An index of -1 appends. With three rows, both -1 and 3 put the new one at 3, and that
    // position is returned.
    const int at = index == -1 ? list->count() : index;
    list->insertItem(at, new ListBoxItem(QString::fromStdString(text)));
    return at;
}

bool ListBoxSetOwnedData(Window list, int index, std::shared_ptr<void> data) {
    ListBoxItem* item = ItemAt(ListOf(list), index);
    if (item == nullptr) {
        return false;
    }
    // Data attached earlier loses this row's reference here.
    item->data_ = std::move(data);
    return true;
}

void* ListBoxData(Window list, int index) {
    const ListBoxItem* item = ItemAt(ListOf(list), index);
    // The pointer is borrowed: the row keeps its share. Null means either no such row or a row
    // without data.
    return item != nullptr ? item->data_.get() : nullptr;
}

int ListBoxText(Window list, int index, std::string& text) {
    const ListBoxItem* item = ItemAt(ListOf(list), index);
    if (item == nullptr) {
        return LB_ERR;
    }
    text = item->text().toStdString();
    // The length counts UTF-8 bytes, not characters: "é" gives 2.
    return static_cast<int>(text.size());
}

int ListBoxSelection(Window window) {
    QListWidget* list = ListOf(window);
    if (list == nullptr) {
        return LB_ERR;
    }
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.first());
}

int ListBoxSelect(Window window, int index) {
    QListWidget* list = ListOf(window);
    if (list == nullptr) {
        return LB_ERR;
    }
    if (index < 0 || index >= list->count()) {
        // An index out of range, -1 included, removes the selection, so LB_ERR is also what a
        // caller gets after clearing it on purpose.
        list->clearSelection();
        return LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int ListBoxDelete(Window window, int index) {
    QListWidget* list = ListOf(window);
    if (ItemAt(list, index) == nullptr) {
        return LB_ERR;
    }
    // Kept as an item, not as a row number, because rows after the deleted one move up: with row 3
    // selected, deleting row 1 leaves the same item at row 2.
    QListWidgetItem* selected = list->selectedItems().isEmpty() ? nullptr : list->selectedItems().first();
    // Compared before the deletion, since afterwards the pointer may refer to a freed item and
    // must not be used.
    const bool deletingSelected = selected == list->item(index);
    // takeItem hands the item to the caller, so it has to be deleted here; its data reference goes
    // with it.
    delete list->takeItem(index);
    // Removing a row moves Qt's current item on and may select it; the
    // original list box leaves the selection alone.
    list->clearSelection();
    if (!deletingSelected && selected != nullptr) {
        list->setCurrentItem(selected, QItemSelectionModel::ClearAndSelect);
    }
    return list->count();
}

void ListBoxClear(Window window) {
    if (QListWidget* list = ListOf(window)) {
        list->clear();
    }
}

int ListBoxFitHorizontalExtent(Window window) {
    QListWidget* list = ListOf(window);
    if (list == nullptr) {
        return 0;
    }
    // The whole line, scrolled to, in place of an elided one.
    list->setTextElideMode(Qt::ElideNone);
    const QFontMetrics metrics(list->font());
    // The width is in pixels of the list's font, without any margin; an empty list gives 0.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
    }
    list->doItemsLayout();
    return widest;
}

}  // namespace backend

}  // namespace zandrel
