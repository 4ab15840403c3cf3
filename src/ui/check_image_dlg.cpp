/*
 * Shows lines of text in a list box, keeping them from construction until the dialog is
 * initialised.
 */
#include "ui/check_image_dlg.h"

#include <utility>

namespace zandrel {

CCheckImageDlg::CCheckImageDlg(std::vector<std::string> lines, CWnd* pParent)
    : CDialogEx(IDD_CHECKIMAGE, pParent), m_text(std::move(lines)) {}

void CCheckImageDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_CHECK, m_lines);
}

bool CCheckImageDlg::OnInitDialog() {
    // The base call comes first: m_lines has to be bound to its control before lines go in.
    CDialogEx::OnInitDialog();
    for (const std::string& line : m_text) {
        // Inserting at the count appends, whatever the list's sort style.
        m_lines.InsertString(m_lines.GetCount(), line);
    }
    // Called after the loop, so that the width takes in each line.
    m_lines.FitHorizontalExtent();
    return true;
}

const MessageMap* CCheckImageDlg::GetThisMessageMap() {
    static const MessageMap map{CDialogEx::GetThisMessageMap(), {}};
    return &map;
}

const MessageMap* CCheckImageDlg::GetMessageMap() const {
    return GetThisMessageMap();
}

}  // namespace zandrel
