/*
 * Carries out the dialog's editing commands on the source list and the image path. The list box is
 * itself the store of the sources: an item's text is the path and its data pointer holds the kind,
 * and AppendSourceItem sets the two together. The edit texts travel between controls and members
 * through ReadControls and WriteControls, which both run DoDataExchange. The message map connects
 * the buttons and window messages to their handlers.
 */
#include "ui/zandrel_dlg.h"

#include <optional>
#include <utility>

#include "base/path_separator.h"
#include "dialog_layer/file_dialog.h"
#include "dialog_layer/message_box.h"
#include "dialog_layer/win_app.h"

namespace zandrel {

// The application object must exist by now, since the icon is loaded through it. The file name
// buffer starts uninitialised; OnBnClickedAddFile terminates it before the file dialog reads it.
CZandrelDlg::CZandrelDlg(CWnd* pParent)
    : CDialogEx(IDD_ZANDREL_DIALOG, pParent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_fileNameBuffer(std::make_unique_for_overwrite<char[]>(kFileNameBufferSize)) {}

CZandrelDlg::~CZandrelDlg() = default;

void CZandrelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    // List calls go through m_sourceList, so they depend on this binding having been made by an
    // exchange.
    DDX_Control(pDX, IDC_LIST_SOURCES, m_sourceList);
    DDX_Text(pDX, IDC_EDIT_IMAGE_PATH, m_imagePath);
    DDX_Text(pDX, IDC_EDIT_VERSION, m_version);
}

void CZandrelDlg::ReadControls() {
    UpdateData(true);
}

void CZandrelDlg::WriteControls() {
    UpdateData(false);
}

const MessageMap* CZandrelDlg::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {
        OnWmSysCommand(&CZandrelDlg::OnSysCommand),
        OnWmPaint(&CZandrelDlg::OnPaint),
        OnWmQueryDragIcon(&CZandrelDlg::OnQueryDragIcon),
        OnBnClicked(IDC_BTN_ADD_DIR, &CZandrelDlg::OnBnClickedAddDir),
        OnBnClicked(IDC_BTN_ADD_FILE, &CZandrelDlg::OnBnClickedAddFile),
        OnBnClicked(IDC_BTN_DELETE, &CZandrelDlg::OnBnClickedDelete),
        OnBnClicked(IDC_BTN_CLEAR, &CZandrelDlg::OnBnClickedClear),
        OnBnClicked(IDC_BTN_BROWSE, &CZandrelDlg::OnBnClickedBrowse),
        OnBnClicked(IDC_BTN_GENERATE, &CZandrelDlg::OnBnClickedGenerate),
    };
    // The base class's map is the parent, so messages without an entry here can still reach the
    // CDialogEx handlers. Both statics outlive the dialog, which keeps the returned pointer valid.
    static const MessageMap map{CDialogEx::GetThisMessageMap(), entries};
    return &map;
}

const MessageMap* CZandrelDlg::GetMessageMap() const {
    return GetThisMessageMap();
}

void CZandrelDlg::AppendSourceItem(const std::string& path, SourceKind kind) {
    // Inserting at the count appends, whatever the list's sort style.
    const int index = m_sourceList.InsertString(m_sourceList.GetCount(), path);
    // Ownership of the kind passes to the list with the item. SourceItems reads it back as
    // std::int32_t, so the stored type must stay the same in both places.
    m_sourceList.SetItemDataPtr(index, std::make_unique<std::int32_t>(static_cast<std::int32_t>(kind)));
}

void CZandrelDlg::OnBnClickedAddDir() {
    ReadControls();
    // After Browse the image path names a file, not a folder; the picker
    // then opens where it can.
    const std::string folder = BrowseForFolder(GetSafeHwnd(), m_imagePath);
    if (folder.empty()) {
        return;
    }
    AppendSourceItem(folder, SourceKind::Directory);
}

std::string CZandrelDlg::BrowseForFolder(HWND owner, const std::string& initialPath) {
    std::optional<std::string> folder = BrowseForFolderPath(owner, "请选择文件夹", BIF_RETURNONLYFSDIRS, initialPath);
    if (!folder) {
        return {};
    }
    return FolderItemText(std::move(*folder));
}

// With '/' as the separator, "/a/b/" gives "/a/b" and "/a//" gives "/a/". An empty text fails the
// size test first, so back() is not called on it.
std::string CZandrelDlg::FolderItemText(std::string folder) {
    // One trailing separator goes. The root keeps its own, since an empty
    // result would mean that nothing was chosen.
    if (folder.size() > 1 && folder.back() == kPathSeparator) {
        folder.pop_back();
    }
    return folder;
}

void CZandrelDlg::OnBnClickedAddFile() {
    CFileDialog dialog(true, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrFile = m_fileNameBuffer.get();
    dialog.m_ofn.nMaxFile = kFileNameBufferSize;
    // The file dialog takes the buffer's content as the initial name, so the previous selection
    // has to be cleared first.
    m_fileNameBuffer[0] = '\0';
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // GetNextPathName moves the position on; null after the last chosen name ends the loop.
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;) {
        AppendSourceItem(dialog.GetNextPathName(position), SourceKind::File);
    }
}

void CZandrelDlg::OnBnClickedDelete() {
    // Texts typed since the last exchange are fetched first, because WriteControls below puts the
    // members back into the edit boxes.
    ReadControls();
    const int selected = m_sourceList.GetCurSel();
    if (selected < 0) {
        AfxMessageBox("请选择删除项!");
        return;
    }
    m_sourceList.DeleteString(selected);
    WriteControls();
}

void CZandrelDlg::OnBnClickedClear() {
    m_sourceList.ResetContent();
    WriteControls();
}

void CZandrelDlg::OnBnClickedBrowse() {
    const std::optional<std::string> folder = BrowseForFolderPath(GetSafeHwnd(), "请选择包的目录：", 0);
    if (folder) {
        // No trailing separator is removed: the root gives "//UserApp.bin".
        m_imagePath = *folder;
        // A chosen "/out" becomes "/out/UserApp.bin".
        m_imagePath += kPathSeparator;
        m_imagePath += "UserApp.bin";
    } else {
        AfxMessageBox("无效的目录，请重新选择");
    }
    WriteControls();
}

}  // namespace zandrel
