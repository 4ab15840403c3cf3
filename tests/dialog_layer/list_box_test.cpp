/*
 * Drives a list box through inserts, selection, deletes and item data, and checks the rules for
 * indices and error results. All tests but the unattached one go through WithProbeList, which
 * queues a script, shows the probe dialog and runs the checks while its list box has a window;
 * without a window the calls return LB_ERR. Item data belongs to its item: it moves with it and is
 * destroyed with it, which a shared counter shows.
 */
#include <functional>

#include <gtest/gtest.h>

#include "dialog_layer/list_box.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"

namespace zandrel {

namespace {

// Counts its own destructions, to see item data released.
struct Tracked {
    // The counter is held by reference and must outlive the object, so the test declares it before
    // the dialog whose list box owns the data.
    explicit Tracked(int& destroyed) : destroyed(destroyed) {}
    ~Tracked() { ++destroyed; }
    int& destroyed;
};

std::vector<std::string> Texts(const CListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string text;
        list.GetText(i, text);
        texts.push_back(text);
    }
    return texts;
}

// Runs `actions` on the probe dialog's list box while the dialog is shown;
// the list box is the one the dialog built from its template.
void WithProbeList(ProbeDialog& dialog, const std::function<void(CListBox&)>& actions) {
    // The services must exist and hold the script before DoModal, which runs it. A failed ASSERT
    // inside the script leaves only the lambda. The check on dialogsRun catches a dialog that was
    // not shown, where the script's checks would be skipped silently.
    ScriptedModalServices services;
    services.dialogScripts.push_back([&](HWND) {
        ASSERT_NE(dialog.list_.GetSafeHwnd(), nullptr);
        actions(dialog.list_);
    });
    dialog.DoModal();
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{1});
}

TEST(ListBoxTest, InsertUsesIndexSemantics) {
    ProbeDialog dialog;
    WithProbeList(dialog, [](CListBox& list) {
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.InsertString(list.GetCount(), "b"), 0);
        EXPECT_EQ(list.InsertString(list.GetCount(), "c"), 1);
        EXPECT_EQ(list.InsertString(0, "a"), 0);
        // -1 appends, so the result is the old count, 3.
        EXPECT_EQ(list.InsertString(-1, "d"), 3);
        // Four items are in the list, so index 4 would still append; 5 is past that and adds
        // nothing.
        EXPECT_EQ(list.InsertString(5, "beyond the end"), LB_ERR);
        EXPECT_EQ(list.InsertString(list.GetCount(), "c"), 4);  // the same text twice is two items
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d", "c"}));
        std::string text;
        EXPECT_EQ(list.GetText(5, text), LB_ERR);
        EXPECT_EQ(list.GetText(-1, text), LB_ERR);
        // The result is the length of the text, 1 for "a".
        EXPECT_EQ(list.GetText(0, text), 1);
    });
}

TEST(ListBoxTest, UnattachedListFails) {
    CListBox list;
    EXPECT_EQ(list.GetCount(), LB_ERR);
    EXPECT_EQ(list.InsertString(0, "x"), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), LB_ERR);
}

TEST(ListBoxTest, ItemDataStaysWithItsItem) {
    ProbeDialog dialog;
    WithProbeList(dialog, [](CListBox& list) {
        list.InsertString(-1, "first");
        list.SetItemDataPtr(0, std::make_unique<std::int32_t>(1));
        list.InsertString(-1, "second");
        list.SetItemDataPtr(1, std::make_unique<std::int32_t>(2));
        list.InsertString(0, "front");  // moves both down
        EXPECT_EQ(list.GetItemDataPtr(0), nullptr);
        EXPECT_EQ(*static_cast<std::int32_t*>(list.GetItemDataPtr(1)), 1);
        EXPECT_EQ(*static_cast<std::int32_t*>(list.GetItemDataPtr(2)), 2);
        // The list is now front, first, second. Deleting index 1 removes first with its data and
        // returns the 2 items left, so second and its value 2 move up to index 1.
        EXPECT_EQ(list.DeleteString(1), 2);
        EXPECT_EQ(*static_cast<std::int32_t*>(list.GetItemDataPtr(1)), 2);
        EXPECT_EQ(list.GetItemDataPtr(7), nullptr);
        EXPECT_EQ(list.SetItemDataPtr(7, std::make_unique<std::int32_t>(0)), LB_ERR);
    });
}

// The selection is set before the delete, -1 for none; the result is the count left, or LB_ERR.
struct DeleteCase {
    const char* name;
    int selected;
    int deleted;
    int result;
    int selectedAfter;
    std::vector<std::string> itemsAfter;
};

class ListBoxDeleteTest : public testing::TestWithParam<DeleteCase> {};

TEST_P(ListBoxDeleteTest, DeleteKeepsOrDropsSelection) {
    const DeleteCase& c = GetParam();
    ProbeDialog dialog;
    WithProbeList(dialog, [&](CListBox& list) {
        for (const char* text : {"a", "b", "c"}) {
            list.InsertString(-1, text);
        }
        list.SetCurSel(c.selected);
        // SetCurSel(-1) clears the selection, which GetCurSel reports as LB_ERR.
        EXPECT_EQ(list.GetCurSel(), c.selected < 0 ? LB_ERR : c.selected);
        EXPECT_EQ(list.DeleteString(c.deleted), c.result);
        EXPECT_EQ(list.GetCurSel(), c.selectedAfter);
        EXPECT_EQ(Texts(list), c.itemsAfter);
    });
}

// Deleting the selected item clears the selection instead of passing it to a neighbour. Deleting
// above it moves it up, from 2 to 1 when item 0 goes, so the same text stays selected. A bad index
// changes nothing.
INSTANTIATE_TEST_SUITE_P(Deletes, ListBoxDeleteTest,
                         testing::Values(DeleteCase{"selected_item_deleted", 1, 1, 2, LB_ERR, {"a", "c"}},
                                         DeleteCase{"last_item_deleted", 2, 2, 2, LB_ERR, {"a", "b"}},
                                         DeleteCase{"item_above_the_selection", 2, 0, 2, 1, {"b", "c"}},
                                         DeleteCase{"item_below_the_selection", 0, 2, 2, 0, {"a", "b"}},
                                         DeleteCase{"nothing_selected", -1, 0, 2, LB_ERR, {"b", "c"}},
                                         DeleteCase{"bad_index", 1, 3, LB_ERR, 1, {"a", "b", "c"}}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

enum class Release { Delete, Reset, ListBoxDestroyed };

class ListBoxReleaseTest : public testing::TestWithParam<Release> {};

// For ListBoxDestroyed the script ends with both items still in the list, so their data is
// released only when the dialog closes. Each way must end with exactly 2 destructions; releasing
// an item's data twice would give more.
TEST_P(ListBoxReleaseTest, ItemDataReleasedWithItem) {
    const Release how = GetParam();
    int destroyed = 0;
    ProbeDialog dialog;
    WithProbeList(dialog, [&](CListBox& list) {
        list.InsertString(-1, "a");
        list.InsertString(-1, "b");
        list.SetItemDataPtr(0, std::make_unique<Tracked>(destroyed));
        list.SetItemDataPtr(1, std::make_unique<Tracked>(destroyed));
        EXPECT_EQ(destroyed, 0);
        if (how == Release::Delete) {
            list.DeleteString(0);
            EXPECT_EQ(destroyed, 1);
            list.DeleteString(0);
            EXPECT_EQ(destroyed, 2);
        } else if (how == Release::Reset) {
            list.ResetContent();
            EXPECT_EQ(list.GetCount(), 0);
            EXPECT_EQ(destroyed, 2);
        }
    });
    // The dialog's end destroys the list box with its window.
    EXPECT_EQ(dialog.list_.GetSafeHwnd(), nullptr);  // forgets the window that went away
    EXPECT_EQ(destroyed, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ListBoxReleaseTest,
                         testing::Values(Release::Delete, Release::Reset, Release::ListBoxDestroyed),
                         [](const testing::TestParamInfo<Release>& info) {
                             switch (info.param) {
                                 case Release::Delete:
                                     return std::string("delete");
                                 case Release::Reset:
                                     return std::string("reset");
                                 case Release::ListBoxDestroyed:
                                     break;
                             }
                             return std::string("list_box_destroyed");
                         });

}  // namespace

}  // namespace zandrel
