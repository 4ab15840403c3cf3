#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "native_path.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"
#include "test_backend.h"

namespace zandrel {

namespace {

// The probe dialog, noting the drops and list keys its window reports;
// it takes drops only when asked to.
class DropProbe : public ProbeDialog {
public:
    explicit DropProbe(bool acceptDrops) : acceptDrops_(acceptDrops) {}

    std::vector<std::vector<std::string>> drops_;
    std::vector<std::pair<UINT, UINT>> listKeys_;

protected:
    bool OnInitDialog() override {
        ProbeDialog::OnInitDialog();
        if (acceptDrops_) DragAcceptFiles();
        return true;
    }
    void OnDropFiles(const std::vector<std::string>& paths) override { drops_.push_back(paths); }
    bool OnListKeyDown(UINT listId, UINT virtualKey) override {
        listKeys_.emplace_back(listId, virtualKey);
        return true;
    }

private:
    bool acceptDrops_;
};

// The paths reach the dialog as the drop holds them, in its order, also with
// Chinese names and spaces, and whether or not they exist: the dialog decides.
TEST(DropAndListKeyTest, DropReachesTheDialogThatTakesIt) {
    const std::vector<std::string> paths{NativePath("/srv/固件 包/a b.bin"), NativePath("/srv/z"),
                                         NativePath("/srv/a")};
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        ScriptedModalServices services;
        DropProbe dialog(accept);
        services.dialogScripts.push_back([&](HWND window) {
            EXPECT_EQ(test_backend::DropFiles(window, paths), accept);
            if (accept) {
                EXPECT_TRUE(test_backend::DropFiles(window, {paths[1]}));
            }
        });
        dialog.DoModal();
        if (accept) {
            EXPECT_EQ(dialog.drops_, (std::vector<std::vector<std::string>>{paths, {paths[1]}}));
        } else {
            EXPECT_TRUE(dialog.drops_.empty());
        }
    }
}

// A drop on an edit box or the list reaches the dialog: an edit box does not
// take the names as text.
TEST(DropAndListKeyTest, DropOnAControlReachesTheDialog) {
    const std::string path = NativePath("/srv/固件 包");
    ScriptedModalServices services;
    DropProbe dialog(true);
    services.dialogScripts.push_back([&](HWND) {
        test_backend::Type(dialog.GetDlgItem(kProbeEdit), "typed");
        EXPECT_TRUE(test_backend::DropFiles(dialog.GetDlgItem(kProbeEdit), {path}));
        EXPECT_TRUE(test_backend::DropFiles(dialog.GetDlgItem(kProbeList), {path}));
        EXPECT_EQ(dialog.GetDlgItemText(kProbeEdit), "typed");
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.drops_, (std::vector<std::vector<std::string>>{{path}, {path}}));
}

// Delete pressed in a list box reaches the dialog; pressed in an edit box it does not.
TEST(DropAndListKeyTest, ListKeysReachTheDialog) {
    ScriptedModalServices services;
    DropProbe dialog(false);
    services.dialogScripts.push_back([&](HWND) {
        dialog.list_.InsertString(-1, "一");
        test_backend::PressKey(dialog.GetDlgItem(kProbeEdit), VK_DELETE);
        EXPECT_TRUE(dialog.listKeys_.empty());
        test_backend::PressKey(dialog.GetDlgItem(kProbeList), VK_DELETE);
        EXPECT_EQ(dialog.listKeys_, (std::vector<std::pair<UINT, UINT>>{{kProbeList, VK_DELETE}}));
    });
    dialog.DoModal();
}

}  // namespace

}  // namespace zandrel
