#include "ui/zandrel_dlg.h"

#include <filesystem>
#include <optional>

#include "payload/path_separator.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/win_app.h"

namespace {

// The picker's one call sequence for both folder commands: run it, convert
// the answer to a path, free the answer. Nothing when the picker was
// cancelled or the folder has no path that fits MAX_PATH.
std::optional<std::string> PickFolderPath(HWND owner, const char* title, UINT flags, BFFCALLBACK callback,
                                          LPARAM callbackData) {
    std::vector<char> path(MAX_PATH, '\0');

    BROWSEINFOA info;
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = path.data();
    info.lpszTitle = title;
    info.ulFlags = flags;
    info.lpfn = callback;
    info.lParam = callbackData;
    info.iImage = 0;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (list == nullptr) {
        return std::nullopt;
    }

    const bool converted = SHGetPathFromIDListA(list, path.data());
    // A list that names no file-system folder is freed as well.
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator))) {
        allocator->Free(list);
        allocator->Release();
    }
    if (!converted) {
        return std::nullopt;
    }
    return std::string(path.data());
}

}  // namespace

CZandrelDlg::CZandrelDlg(CWnd* pParent)
    : CDialogEx(IDD_ZANDREL_DIALOG, pParent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_fileNameBuffer(std::make_unique_for_overwrite<char[]>(kFileNameBufferSize)) {}

CZandrelDlg::~CZandrelDlg() = default;

void CZandrelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_SOURCES, m_sourceList);
    DDX_Text(pDX, IDC_EDIT_IMAGE_PATH, m_imagePath);
    DDX_Text(pDX, IDC_EDIT_VERSION, m_version);
}

void CZandrelDlg::ReadControls() { UpdateData(true); }

void CZandrelDlg::WriteControls() { UpdateData(false); }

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
    static const MessageMap map{CDialogEx::GetThisMessageMap(), entries};
    return &map;
}

const MessageMap* CZandrelDlg::GetMessageMap() const { return GetThisMessageMap(); }

void CZandrelDlg::AppendSourceItem(const std::string& path, SourceKind kind) {
    // Inserting at the count appends, whatever the list's sort style.
    const int index = m_sourceList.InsertString(m_sourceList.GetCount(), path);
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
    std::optional<std::string> folder =
        PickFolderPath(owner, "请选择文件夹", BIF_RETURNONLYFSDIRS, BrowseCallback,
                       reinterpret_cast<LPARAM>(initialPath.c_str()));
    if (!folder) {
        return {};
    }
    // One trailing separator goes. A root ("/", "C:\\") keeps its own: an
    // empty result would mean that nothing was chosen, and "C:" names the
    // drive's current folder.
    if (folder->back() == kPathSeparator && !std::filesystem::path(*folder).relative_path().empty()) {
        folder->pop_back();
    }
    return *folder;
}

int CZandrelDlg::BrowseCallback(FolderPickerWindow* hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED) {
        SendMessageA(hwnd, BFFM_SETSELECTIONA, 1, lpData);
    }
    return 0;
}

void CZandrelDlg::OnBnClickedAddFile() {
    CFileDialog dialog(true, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrFile = m_fileNameBuffer.get();
    dialog.m_ofn.nMaxFile = kFileNameBufferSize;
    m_fileNameBuffer[0] = '\0';
    if (dialog.DoModal() != IDOK) {
        return;
    }
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;) {
        AppendSourceItem(dialog.GetNextPathName(position), SourceKind::File);
    }
}

void CZandrelDlg::OnBnClickedDelete() {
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
    const std::optional<std::string> folder = PickFolderPath(GetSafeHwnd(), "请选择包的目录：", 0, nullptr, 0);
    if (folder) {
        // No trailing separator is removed: the root gives "//UserApp.bin".
        m_imagePath = *folder;
        m_imagePath += kPathSeparator;
        m_imagePath += "UserApp.bin";
    } else {
        AfxMessageBox("无效的目录，请重新选择");
    }
    WriteControls();
}
