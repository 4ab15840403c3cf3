#pragma once

#include <string>

#include "platform/win_types.h"

// The shell's folder picker, in the original platform's shape: a picker
// that calls back once it is open, an item identifier list as its answer,
// a conversion of that list to a path, and the shell's allocator that frees it.

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SETSELECTIONA = 0x0400 + 102;

// The open picker, as its callback sees it.
class FolderPickerWindow {
public:
    std::string selection;  // folder to open on
};

using BFFCALLBACK = int (*)(FolderPickerWindow* picker, UINT message, LPARAM lParam, LPARAM data);

// The picker's answer: one chosen folder.
struct ITEMIDLIST {
    std::string path;
};
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

struct BROWSEINFOA {
    HWND hwndOwner = nullptr;
    const ITEMIDLIST* pidlRoot = nullptr;
    char* pszDisplayName = nullptr;  // MAX_PATH bytes
    const char* lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};

// Runs the picker; the chosen folder, or null when cancelled. Free the
// result with the shell's allocator.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);

// Copies the folder's path into `path` (MAX_PATH bytes); false, with `path`
// empty, when it does not fit.
bool SHGetPathFromIDListA(const ITEMIDLIST* list, char* path);

// BFFM_SETSELECTIONA with wParam true: lParam is the path of the folder to
// select. Other messages are ignored.
LRESULT SendMessageA(FolderPickerWindow* picker, UINT message, WPARAM wParam, LPARAM lParam);

class IMalloc {
public:
    void Free(ITEMIDLIST* list);
    unsigned long Release();
};

using HRESULT = long;
inline constexpr HRESULT S_OK = 0;
inline bool SUCCEEDED(HRESULT result) { return result >= 0; }

HRESULT SHGetMalloc(IMalloc** allocator);
