#pragma once

#include <string>
#include <vector>

#include "dialog_layer/dialog.h"
#include "dialog_layer/list_box.h"
#include "res/resource.h"

namespace zandrel {

// The check window "检查镜像": the report's lines in a list to read, and
// "关闭". Esc and the close box end it too; nothing in it changes the image.
class CCheckImageDlg : public CDialogEx {
public:
    enum { IDD = IDD_CHECKIMAGE };

    CCheckImageDlg(std::vector<std::string> lines, CWnd* pParent);

    CListBox m_lines;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

private:
    std::vector<std::string> m_text;
};

}  // namespace zandrel
