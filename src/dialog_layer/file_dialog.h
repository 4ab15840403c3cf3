#pragma once

#include <string>
#include <vector>

#include "dialog_layer/win_types.h"

namespace zandrel {

class CWnd;

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;

struct OPENFILENAMEA {
    char* lpstrFile = nullptr;  // result buffer, supplied by the caller
    DWORD nMaxFile = 0;         // its capacity in bytes
    DWORD Flags = 0;
};

// Where GetNextPathName goes on; null at the end.
using POSITION = const std::string*;

// The open-file dialog, or with `openFileDialog` false the save-file dialog,
// whose one path GetPathName gives. On OK the result buffer holds the choice in the
// original platform's form: one full path, or with several files the
// folder followed by the names, each ending in NUL, with a NUL after the
// last; a choice that does not fit leaves the buffer as it was. The dialog
// keeps the chosen paths themselves, so that every chosen file is
// reported, however long the choice.
class CFileDialog {
public:
    // `filter` as "name|patterns|name|patterns||".
    CFileDialog(bool openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parentWnd = nullptr, DWORD size = 0, bool vistaStyle = true);

    OPENFILENAMEA& GetOFN() { return m_ofn; }

    INT_PTR DoModal();

    POSITION GetStartPosition() const;
    std::string GetNextPathName(POSITION& position) const;
    // The first path chosen; empty before a choice.
    std::string GetPathName() const;

    OPENFILENAMEA m_ofn;

private:
    bool open_;
    std::string defaultExt_;
    std::string fileName_;
    std::string filter_;
    CWnd* parentWnd_;
    std::vector<std::string> paths_;  // the choice, in the dialog's order
};

}  // namespace zandrel
