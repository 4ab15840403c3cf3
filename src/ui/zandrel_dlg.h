#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "dialog_layer/dialog.h"
#include "dialog_layer/folder_picker.h"
#include "dialog_layer/list_box.h"
#include "payload/source_entry.h"
#include "payload/source_walk.h"
#include "res/resource.h"

namespace zandrel {

// The main dialog "镜像工具": the source list, the image path and the
// version text, and the commands that work on them.
class CZandrelDlg : public CDialogEx {
public:
    enum { IDD = IDD_ZANDREL_DIALOG };

    // Capacity of the file dialog's result buffer.
    static constexpr std::size_t kFileNameBufferSize = 40000;

    explicit CZandrelDlg(CWnd* pParent = nullptr);
    ~CZandrelDlg() override;

    // Controls to members, and back. The edit texts reach the members only here.
    void ReadControls();
    void WriteControls();

    // The four numbers of the version text in the edit box, or none when it
    // does not have four parts; reads the controls first.
    bool ParseVersion(std::vector<std::int32_t>& numbers);

    // The folder chosen in the picker, opened on `initialPath`; empty when
    // nothing usable was chosen.
    static std::string BrowseForFolder(HWND owner, const std::string& initialPath);

    // Reads the release list at `path` and, only when all of it was read,
    // puts its items, image path and version text in place of the dialog's;
    // otherwise a box says why and nothing changes.
    bool OpenReleaseList(const std::string& path);

    // A release list to open once the dialog is initialised; empty for none.
    std::string m_startupList;

    // Reads the image at `path` and shows its checks, version and entries in
    // the check window; a file that cannot be read gives a box that says why
    // and no window.
    bool CheckImage(const std::string& path);

protected:
    // Members in this order: the icon, then the three values, then the buffer.
    HICON m_hIcon;

public:
    std::string m_imagePath;
    CListBox m_sourceList;
    std::string m_version;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    void OnBnClickedAddDir();
    void OnBnClickedAddFile();
    void OnBnClickedDelete();
    void OnBnClickedClear();
    void OnBnClickedBrowse();
    void OnBnClickedGenerate();

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnOpenList();
    void OnSaveList();
    void OnCheckImage();
    void OnPaint();
    HCURSOR OnQueryDragIcon();

private:
    // The source list's items as plain data, read on the dialog's thread.
    std::vector<SourceItem> SourceItems() const;
    // Appends `path` as the last item, its kind kept with it.
    void AppendSourceItem(const std::string& path, SourceKind kind);

    std::unique_ptr<char[]> m_fileNameBuffer;

    // ---- Drops and the list's keys ----
protected:
    void OnDropFiles(const std::vector<std::string>& paths) override;
    bool OnListKeyDown(UINT listId, UINT virtualKey) override;

private:
    // The item text of a chosen or dropped folder, as Add directory adds it.
    static std::string FolderItemText(std::string folder);
};

}  // namespace zandrel
