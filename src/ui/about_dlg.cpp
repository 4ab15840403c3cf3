/*
 * Builds the About box on template IDD_ABOUTBOX and leaves its behaviour to CDialogEx, adding no
 * message entries of its own.
 */
#include "ui/about_dlg.h"

namespace zandrel {

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
}

const MessageMap* CAboutDlg::GetThisMessageMap() {
    static const MessageMap map{CDialogEx::GetThisMessageMap(), {}};
    return &map;
}

const MessageMap* CAboutDlg::GetMessageMap() const {
    return GetThisMessageMap();
}

}  // namespace zandrel
