#include "dialog_layer/paint.h"
#include "dialog_layer/resources.h"
#include "ui/about_dlg.h"
#include "ui/minimized_icon.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

bool CZandrelDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    // The About entry goes at the end of the window menu.
    static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "window-menu commands keep the low four bits zero");
    if (CMenu* systemMenu = GetSystemMenu(false)) {
        std::string aboutText;
        LoadResourceString(IDS_ABOUTBOX, aboutText);
        if (!aboutText.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    return true;
}

void CZandrelDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg aboutDlg;
        aboutDlg.DoModal();
    } else {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CZandrelDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    CRect client;
    GetClientRect(&client);
    const IconPosition position = MinimizedIconPosition(iconWidth, iconHeight, client);
    dc.DrawIcon(position.x, position.y, m_hIcon);
}

HCURSOR CZandrelDlg::OnQueryDragIcon() {
    return m_hIcon;
}

}  // namespace zandrel
