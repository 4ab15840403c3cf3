#include "dialog_layer/file_dialog.h"
#include "dialog_layer/message_box.h"
#include "dialog_layer/wait_cursor.h"
#include "reader/image_reader.h"
#include "ui/check_image_dlg.h"
#include "ui/check_report_lines.h"
#include "ui/failure_reasons.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

namespace {

constexpr const char kImageFilter[] = "镜像文件 (*.bin)|*.bin|所有文件 (*.*)|*.*||";

}  // namespace

bool CZandrelDlg::CheckImage(const std::string& path) {
    ImageReport report;
    Status read = Status::Ok();
    {
        // The whole file is read and checked before the window opens.
        CWaitCursor wait;
        read = InspectImageFile(path, report);
    }
    if (!read.ok()) {
        AfxMessageBox("检查镜像失败!", MB_OK, 0, FailureReason(read));
        return false;
    }
    // A damaged image is no failure: the window says which checks failed.
    CCheckImageDlg window(CheckReportLines(path, report), this);
    window.DoModal();
    return true;
}

void CZandrelDlg::OnCheckImage() {
    ReadControls();
    // The picker starts on the image path, where the last image was made.
    CFileDialog dialog(true, nullptr, m_imagePath.c_str(), OFN_HIDEREADONLY, kImageFilter, this);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    CheckImage(dialog.GetPathName());
}

}  // namespace zandrel
