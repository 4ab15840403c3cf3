#include "ui/zandrel_dlg.h"

#include "platform/message_box.h"

void CZandrelDlg::OnBnClickedGenerate() {
    ReadControls();
    if (m_imagePath.empty()) {
        MessageBox("镜像生成路径不能为空!", "Zandrel", MB_OK);
        return;
    }
    // Generation is not wired into the dialog yet: never report a success.
    AfxMessageBox("生成镜像失败!", MB_OK, 0, "这一版本的对话框还不能生成镜像。");
}
