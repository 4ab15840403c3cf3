/*
 * Ties the dialog to its window: initialisation extends the window menu, sets the icons, accepts
 * drops and opens a start-up list; later handlers answer the menu and draw the icon while
 * minimised. The ids added in OnInitDialog are the ones OnSysCommand tests for, so a new entry
 * needs both a row there and a branch here. One icon handle serves the window, the minimised
 * drawing and the drag cursor.
 */
#include "dialog_layer/paint.h"
#include "dialog_layer/resources.h"
#include "ui/about_dlg.h"
#include "ui/minimized_icon.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

bool CZandrelDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    // The release list's entries, the image check and the About entry go at the end of the window menu.
    static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "window-menu commands keep the low four bits zero");
    static_assert((IDM_OPENLIST & 0xFFF0) == IDM_OPENLIST, "window-menu commands keep the low four bits zero");
    static_assert((IDM_SAVELIST & 0xFFF0) == IDM_SAVELIST, "window-menu commands keep the low four bits zero");
    static_assert((IDM_CHECKIMAGE & 0xFFF0) == IDM_CHECKIMAGE, "window-menu commands keep the low four bits zero");
    if (CMenu* systemMenu = GetSystemMenu(false)) {
        const struct {
            UINT id;
            UINT textId;
        } entries[] = {{IDM_OPENLIST, IDS_OPENLIST},
                       {IDM_SAVELIST, IDS_SAVELIST},
                       {IDM_CHECKIMAGE, IDS_CHECKIMAGE},
                       {IDM_ABOUTBOX, IDS_ABOUTBOX}};
        // The separator goes in with the first entry that has a text, so a menu that gains no
        // entries gains no stray separator either.
        bool separated = false;
        for (const auto& entry : entries) {
            std::string text;
            LoadResourceString(entry.textId, text);
            if (text.empty()) continue;
            if (!separated) systemMenu->AppendMenu(MF_SEPARATOR);
            separated = true;
            systemMenu->AppendMenu(MF_STRING, entry.id, text);
        }
    }

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    // Folders and files dropped from the file manager join the source list.
    DragAcceptFiles();

    // A list named at start-up opens as "打开列表…" opens it.
    if (!m_startupList.empty()) OpenReleaseList(m_startupList);
    return true;
}

void CZandrelDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // The system uses the low four bits of nID itself, so they are masked off: 0x0013 compares as
    // 0x0010. An id with any of those bits set could not match here.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg aboutDlg;
        aboutDlg.DoModal();
    } else if ((nID & 0xFFF0) == IDM_OPENLIST) {
        OnOpenList();
    } else if ((nID & 0xFFF0) == IDM_SAVELIST) {
        OnSaveList();
    } else if ((nID & 0xFFF0) == IDM_CHECKIMAGE) {
        OnCheckImage();
    } else {
        // Moving, sizing, closing and the other standard commands depend on this call.
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CZandrelDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    // The background is erased before the icon is drawn over it.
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
