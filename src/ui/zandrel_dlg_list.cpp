/*
 * Saves the dialog's contents as a release list and loads one back. A local ReleaseList stands
 * between file and dialog in both directions: loading fills it before the controls are touched,
 * saving fills it from members and list box. The menu commands add the file pickers, while
 * OpenReleaseList also serves callers that already have a path.
 */
#include "dialog_layer/file_dialog.h"
#include "dialog_layer/message_box.h"
#include "release_list/release_list.h"
#include "ui/failure_reasons.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

constexpr const char kListFilter[] = "发布列表 (*.zlist)|*.zlist|所有文件 (*.*)|*.*||";

}  // namespace

bool CZandrelDlg::OpenReleaseList(const std::string& path) {
    ReleaseList list;
    const Status read = ReadReleaseList(path, list);
    if (!read.ok()) {
        AfxMessageBox("打开列表失败!", MB_OK, 0, FailureReason(read));
        return false;
    }
    m_sourceList.ResetContent();
    for (const SourceItem& item : list.items) {
        AppendSourceItem(item.path, item.kind);
    }
    m_imagePath = list.imagePath;
    m_version = list.versionText;
    // The members must be set before this, as it copies them into the edit boxes.
    WriteControls();
    return true;
}

void CZandrelDlg::OnOpenList() {
    CFileDialog dialog(true, nullptr, nullptr, OFN_HIDEREADONLY, kListFilter, this);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    OpenReleaseList(dialog.GetPathName());
}

void CZandrelDlg::OnSaveList() {
    ReadControls();
    // The default extension completes a name typed without one.
    CFileDialog dialog(false, "zlist", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kListFilter, this);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    ReleaseList list;
    list.imagePath = m_imagePath;
    list.versionText = m_version;
    list.items = SourceItems();
    const Status saved = WriteReleaseList(dialog.GetPathName(), list);
    if (!saved.ok()) {
        AfxMessageBox("保存列表失败!", MB_OK, 0, FailureReason(saved));
    }
}

}  // namespace zandrel
