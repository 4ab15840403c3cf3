#include "base/text.h"
#include "dialog_layer/message_box.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/wait_cursor.h"
#include "generate/generate_image.h"
#include "ui/failure_reasons.h"
#include "ui/zandrel_dlg.h"

#include <utility>

namespace zandrel {

namespace {

// Passes the run's progress on to the progress window, and its stop back.
class WindowProgress final : public PackProgress {
public:
    explicit WindowProgress(ProgressReport& report) : report_(report) {}

    void Started(std::uint64_t totalBytes) override { report_.SetTotal(totalBytes); }
    void Packing(const std::string& sourcePath) override { report_.SetItem(sourcePath); }
    void Packed(std::uint64_t packedBytes) override { report_.SetDone(packedBytes); }
    bool StopRequested() override { return report_.StopRequested(); }

private:
    ProgressReport& report_;
};

// "已打包 120.0 MiB / 300.0 MiB（40%）"
std::string PackedAmountText(std::uint64_t done, std::uint64_t total) {
    const int percent = total == 0 ? 0 : static_cast<int>(ProgressBarPosition(done, total) / 10);
    return "已打包 " + ByteAmountText(done) + " / " + ByteAmountText(total) + "（" + std::to_string(percent) + "%）";
}

}  // namespace

void CZandrelDlg::OnBnClickedGenerate() {
    ReadControls();
    if (m_imagePath.empty()) {
        MessageBox("镜像生成路径不能为空!", "Zandrel", MB_OK);
        return;
    }

    // The dialog takes no input until the image is written, so it says it is busy.
    CWaitCursor busy;
    GenerateRequest request;
    request.imagePath = m_imagePath;
    // A text that is not four numbers still makes an image, with zeros.
    ParseVersion(request.versionNumbers);
    request.versionText = m_version.c_str();
    // The list is read here, on the dialog's thread; the run walks it on its
    // own thread once it owns its temporary file, so the walk never packs
    // that file.
    request.collect = [items = SourceItems()](std::vector<SourceEntry>& entries, const WalkOptions& options) {
        return AppendSourceEntries(items, entries, options);
    };
    Status status = Status::Ok();
    const ProgressRequest shown{"生成镜像", "取消", PackedAmountText};
    AfxGetModalServices().RunWithProgress(GetSafeHwnd(), shown, [&](ProgressReport& report) {
        WindowProgress progress(report);
        request.progress = &progress;
        status = GenerateImage(std::move(request));
    });
    busy.Restore();

    // The operator's own stop is no failure: nothing to report.
    if (status.ok()) {
        AfxMessageBox("生成镜像成功！");
    } else if (status.failed()) {
        // The reason goes below the fixed text, in the dialog's language, so
        // the operator can act on it.
        AfxMessageBox("生成镜像失败!", MB_OK, 0, FailureReason(status));
    }
}

}  // namespace zandrel
