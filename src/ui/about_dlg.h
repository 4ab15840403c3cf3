#pragma once

#include "dialog_layer/dialog.h"
#include "res/resource.h"

namespace zandrel {

// The About box: its template and nothing else. OK, Esc and the close box end it.
class CAboutDlg : public CDialogEx {
public:
    enum { IDD = IDD_ABOUTBOX };

    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;
};

}  // namespace zandrel
