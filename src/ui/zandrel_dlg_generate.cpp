#include "generate/generate_image.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "ui/failure_reasons.h"
#include "ui/zandrel_dlg.h"

#include <utility>

using zandrel::Status;

void CZandrelDlg::OnBnClickedGenerate() {
    ReadControls();
    if (m_imagePath.empty()) {
        MessageBox("镜像生成路径不能为空!", "Zandrel", MB_OK);
        return;
    }

    // The dialog stays single-threaded: it does not respond until the image
    // is written, so it says it is busy.
    CWaitCursor busy;
    GenerateRequest request;
    request.imagePath = m_imagePath;
    // A text that is not four numbers still makes an image, with zeros.
    ParseVersion(request.versionNumbers);
    request.versionText = m_version.c_str();
    // The list is walked once the run owns its temporary file, so the walk
    // never packs that file.
    request.collect = [this](std::vector<SourceEntry>& entries, const WalkOptions& options) {
        return CollectSourceEntries(entries, options);
    };
    const Status status = GenerateImage(std::move(request));
    busy.Restore();

    if (status.ok()) {
        AfxMessageBox("生成镜像成功！");
    } else {
        // The reason goes below the fixed text, in the dialog's language, so
        // the operator can act on it.
        AfxMessageBox("生成镜像失败!", MB_OK, 0, FailureReason(status));
    }
}
