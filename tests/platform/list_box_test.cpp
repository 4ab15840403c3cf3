/*
 * Checks CListBox as a thin layer over a QListWidget that the test owns and attaches by handle.
 * Rows are added, removed and selected through the list box, and the tests follow what happens to
 * indices, selection and attached item data. Failures are reported as LB_ERR or a null pointer.
 * Tracked objects count their destructions, which shows when the list lets go of data it was
 * given.
 */
#include <QListWidget>
#include <QTest>

#include "platform/list_box.h"
#include "platform/qt/qt_widgets.h"

namespace {

// Counts its own destructions, to see item data released.
struct Tracked {
    // Holds a reference to the test's counter, so the count can still be read after the object is
    // gone.
    explicit Tracked(int& destroyed) : destroyed(destroyed) {}
    ~Tracked() { ++destroyed; }
    int& destroyed;
};

// Reads back through GetCount and GetText, so the comparison covers the list box's own view of its
// rows. An unattached list gives LB_ERR as its count, which is negative, and so an empty result.
std::vector<std::string> Texts(const CListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string text;
        list.GetText(i, text);
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

private slots:
    void insertUsesIndexSemantics() {
        // The widget stays owned by the test; the list box only refers to it and is destroyed
        // first, being declared later.
        QListWidget widget;
        CListBox list;
        QVERIFY(list.Attach(HandleOf(&widget)));
        QCOMPARE(list.GetCount(), 0);
        QCOMPARE(list.InsertString(list.GetCount(), "b"), 0);
        QCOMPARE(list.InsertString(list.GetCount(), "c"), 1);
        QCOMPARE(list.InsertString(0, "a"), 0);
        // -1 means append, so the new row gets index 3 behind a, b and c.
        QCOMPARE(list.InsertString(-1, "d"), 3);
        // With four rows, 4 would still append, but 5 would leave a gap and is refused without
        // changing the list.
        QCOMPARE(list.InsertString(5, "beyond the end"), LB_ERR);
        QCOMPARE(list.InsertString(list.GetCount(), "c"), 4);  // the same text twice is two items
        QCOMPARE(Texts(list), (std::vector<std::string>{"a", "b", "c", "d", "c"}));
        std::string text;
        QCOMPARE(list.GetText(5, text), LB_ERR);
        QCOMPARE(list.GetText(-1, text), LB_ERR);
        // On success GetText returns the length of the text, which is 1 for "a".
        QCOMPARE(list.GetText(0, text), 1);
    }

    void unattachedListFails() {
        CListBox list;
        QCOMPARE(list.GetCount(), LB_ERR);
        QCOMPARE(list.InsertString(0, "x"), LB_ERR);
        QCOMPARE(list.GetCurSel(), LB_ERR);
        QCOMPARE(list.DeleteString(0), LB_ERR);
    }

    void itemDataStaysWithItsItem() {
        QListWidget widget;
        CListBox list;
        list.Attach(HandleOf(&widget));
        list.InsertString(-1, "first");
        list.SetItemDataPtr(0, std::make_unique<std::int32_t>(1));
        list.InsertString(-1, "second");
        list.SetItemDataPtr(1, std::make_unique<std::int32_t>(2));
        list.InsertString(0, "front");  // moves both down
        // The row inserted at the front has no data of its own, and must not inherit what used to
        // be at index 0.
        QCOMPARE(list.GetItemDataPtr(0), nullptr);
        QCOMPARE(*static_cast<std::int32_t*>(list.GetItemDataPtr(1)), 1);
        QCOMPARE(*static_cast<std::int32_t*>(list.GetItemDataPtr(2)), 2);
        // DeleteString returns the number of rows left, not the index removed. The data holding 2
        // moves up from index 2 to index 1 together with its row.
        QCOMPARE(list.DeleteString(1), 2);
        QCOMPARE(*static_cast<std::int32_t*>(list.GetItemDataPtr(1)), 2);
        QCOMPARE(list.GetItemDataPtr(7), nullptr);
        QCOMPARE(list.SetItemDataPtr(7, std::make_unique<std::int32_t>(0)), LB_ERR);
    }

    void deleteKeepsOrDropsSelection_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QStringList>("itemsAfter");
        // Deleting the selected row must leave no selection. QListWidget by itself would make a
        // neighbouring row current, so the list box has to undo that.
        QTest::newRow("selected item deleted") << 1 << 1 << 2 << LB_ERR << QStringList{"a", "c"};
        QTest::newRow("last item deleted") << 2 << 2 << 2 << LB_ERR << QStringList{"a", "b"};
        // The selection follows the item, not the number: "c" is selected at 2 and, once "a" is
        // gone, sits at 1.
        QTest::newRow("item above the selection") << 2 << 0 << 2 << 1 << QStringList{"b", "c"};
        QTest::newRow("item below the selection") << 0 << 2 << 2 << 0 << QStringList{"a", "b"};
        QTest::newRow("nothing selected") << -1 << 0 << 2 << LB_ERR << QStringList{"b", "c"};
        // Valid indices are 0 to 2, so 3 fails and leaves both the rows and the selection as they
        // were.
        QTest::newRow("bad index") << 1 << 3 << LB_ERR << 1 << QStringList{"a", "b", "c"};
    }
    void deleteKeepsOrDropsSelection() {
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(int, result);
        QFETCH(int, selectedAfter);
        QFETCH(QStringList, itemsAfter);
        QListWidget widget;
        CListBox list;
        list.Attach(HandleOf(&widget));
        for (const char* text : {"a", "b", "c"}) {
            list.InsertString(-1, text);
        }
        // A selection of -1 clears it, which sets up the row with nothing selected.
        list.SetCurSel(selected);
        QCOMPARE(list.GetCurSel(), selected < 0 ? LB_ERR : selected);
        QCOMPARE(list.DeleteString(deleted), result);
        QCOMPARE(list.GetCurSel(), selectedAfter);
        QStringList items;
        for (const std::string& text : Texts(list)) {
            items << QString::fromStdString(text);
        }
        QCOMPARE(items, itemsAfter);
    }

    void itemDataReleasedWithItem_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("delete") << "delete";
        QTest::newRow("reset") << "reset";
        QTest::newRow("list box destroyed") << "destroyed";
    }
    void itemDataReleasedWithItem() {
        QFETCH(QString, how);
        int destroyed = 0;
        // Held by pointer so that one case can destroy the widget while the list box is still
        // alive.
        auto widget = std::make_unique<QListWidget>();
        CListBox list;
        list.Attach(HandleOf(widget.get()));
        list.InsertString(-1, "a");
        list.InsertString(-1, "b");
        // Ownership passes to the list here. It hands data back only as an untyped pointer, so it
        // must remember how to destroy the original type for the counter to rise.
        list.SetItemDataPtr(0, std::make_unique<Tracked>(destroyed));
        list.SetItemDataPtr(1, std::make_unique<Tracked>(destroyed));
        QCOMPARE(destroyed, 0);
        if (how == "delete") {
            list.DeleteString(0);
            QCOMPARE(destroyed, 1);
            // The former second row has moved up to index 0, so the same call removes it.
            list.DeleteString(0);
        } else if (how == "reset") {
            list.ResetContent();
            QCOMPARE(list.GetCount(), 0);
        } else {
            // No list box call is involved here: destroying the widget alone has to release both
            // data objects and clear the handle.
            widget.reset();
            QCOMPARE(list.GetSafeHwnd(), nullptr);  // forgets the widget that went away
        }
        QCOMPARE(destroyed, 2);
    }
};

// Like any widget test, this needs a QApplication that the caller has already created.
int RunListBoxTest(int argc, char* argv[]) {
    ListBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "list_box_test.moc"
