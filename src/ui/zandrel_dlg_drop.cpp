#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_layer/message_box.h"
#include "payload/source_file.h"
#include "release_list/release_list.h"
#include "ui/failure_reasons.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

bool HasListExtension(std::string_view path) {
    if (path.size() < kReleaseListExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kReleaseListExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kReleaseListExtension[i]) return false;
    }
    return true;
}

// What a dropped path is now; the reason when it is neither file nor folder.
struct DroppedItem {
    std::string path;
    bool folder = false;
    bool file = false;
    Status reason = Status::Ok();
};

// A folder is looked at as it will be listed, `folderText`: the system
// need not take a folder's path with a trailing separator.
DroppedItem Examine(const std::string& path, const std::string& folderText) {
    DroppedItem item;
    item.path = path;
    if (CheckFolder(folderText).ok()) {
        item.folder = true;
        item.path = folderText;
        return item;
    }
    std::int64_t size = 0;
    item.reason = QueryRegularFileSize(path, size);
    item.file = item.reason.ok();
    return item;
}

}  // namespace

// A drop adds its folders and files as Add directory and Add file would, in
// its order. A release list is opened instead, but only when it comes
// alone: mixed with other items, or with a second list, the drop adds
// nothing, so that no part of it is lost unseen.
void CZandrelDlg::OnDropFiles(const std::vector<std::string>& paths) {
    std::vector<DroppedItem> items;
    bool holdsList = false;
    for (const std::string& path : paths) {
        items.push_back(Examine(path, FolderItemText(path)));
        holdsList = holdsList || (items.back().file && HasListExtension(path));
    }
    if (holdsList) {
        if (items.size() == 1) {
            OpenReleaseList(items[0].path);
        } else {
            AfxMessageBox("发布列表请单独拖入!", MB_OK, 0, "拖入的项目都没有添加。");
        }
        return;
    }
    std::string notAdded;
    for (DroppedItem& item : items) {
        if (item.folder) {
            AppendSourceItem(item.path, SourceKind::Directory);
        } else if (item.file) {
            AppendSourceItem(item.path, SourceKind::File);
        } else {
            if (!notAdded.empty()) notAdded += '\n';
            notAdded += FailureReason(item.reason);
        }
    }
    if (!notAdded.empty()) {
        AfxMessageBox("以下项目没有添加!", MB_OK, 0, notAdded);
    }
}

// Delete in the source list does what "删除" does.
bool CZandrelDlg::OnListKeyDown(UINT listId, UINT virtualKey) {
    if (listId != IDC_LIST_SOURCES || virtualKey != VK_DELETE) return false;
    OnBnClickedDelete();
    return true;
}

}  // namespace zandrel
