#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "scripted_modal_services.h"
#include "test_backend.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

// One source-list item as the dialog holds it.
struct ListItem {
    std::string path;
    std::int32_t kind;
    friend bool operator==(const ListItem&, const ListItem&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ListItem& item) {
        return out << "{" << item.path << ", " << item.kind << "}";
    }
};

inline std::vector<ListItem> ListItems(const CZandrelDlg& dialog) {
    std::vector<ListItem> items;
    for (int i = 0; i < dialog.m_sourceList.GetCount(); ++i) {
        std::string path;
        dialog.m_sourceList.GetText(i, path);
        const auto* kind = static_cast<const std::int32_t*>(dialog.m_sourceList.GetItemDataPtr(i));
        items.push_back(ListItem{path, kind != nullptr ? *kind : -1});
    }
    return items;
}

// The dialog's values that a release list or a drop replaces.
struct DialogValues {
    std::vector<ListItem> items;
    std::string imagePath;
    std::string version;
    friend bool operator==(const DialogValues&, const DialogValues&) = default;
    friend std::ostream& operator<<(std::ostream& out, const DialogValues& values) {
        out << "{" << values.imagePath << ", " << values.version << ", [";
        for (const ListItem& item : values.items) out << item << " ";
        return out << "]}";
    }
};

inline constexpr std::int32_t kDirectory = static_cast<std::int32_t>(SourceKind::Directory);
inline constexpr std::int32_t kFile = static_cast<std::int32_t>(SourceKind::File);

// The main dialog, run modally as the application runs it, with the test's
// actions as the operator's, addressed by control identifier.
class MainDialogRun {
public:
    explicit MainDialogRun(ScriptedModalServices& services) : services_(services) {}

    // Runs `actions` while the dialog is shown; the dialog then ends.
    INT_PTR Run(std::function<void(CZandrelDlg&, HWND window)> actions) {
        theApp.m_pMainWnd = &dialog_;
        services_.dialogScripts.push_front(
            [this, actions = std::move(actions)](HWND window) { actions(dialog_, window); });
        return dialog_.DoModal();
    }

    void Click(int id) {
        const HWND button = dialog_.GetDlgItem(id);
        ASSERT_NE(button, nullptr) << "control " << id;
        test_backend::Click(button);
    }

    // Types into an edit box as the operator does: replaces its text.
    void Type(int id, const std::string& text) {
        const HWND edit = dialog_.GetDlgItem(id);
        ASSERT_NE(edit, nullptr) << "control " << id;
        test_backend::Type(edit, text);
    }

    void PressKey(int id, UINT virtualKey) { test_backend::PressKey(dialog_.GetDlgItem(id), virtualKey); }

    std::string EditText(int id) const { return dialog_.GetDlgItemText(id); }

    void Select(int index) { test_backend::ClickListItem(dialog_.GetDlgItem(IDC_LIST_SOURCES), index); }

    CZandrelDlg& dialog() { return dialog_; }

private:
    ScriptedModalServices& services_;
    CZandrelDlg dialog_;
};

inline DialogValues ValuesOf(MainDialogRun& run) {
    return {ListItems(run.dialog()), run.EditText(IDC_EDIT_IMAGE_PATH), run.EditText(IDC_EDIT_VERSION)};
}

}  // namespace zandrel
