// The system's modal boxes, pickers and menus, and the start-up calls.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shlobj.h>

#include <cwchar>

#include "base/windows_text.h"
#include "platform/win32/win32_api.h"

namespace win32 {
namespace {

// Called while SHBrowseForFolderW runs; `data` is the lParam of BROWSEINFOW, which BrowseForFolder
// sets to the path text, or to 0 for no preselection.
int CALLBACK BrowseCallback(HWND picker, UINT message, LPARAM, LPARAM data) {
    // Once the picker is open, it selects the folder it was given.
    if (message == BFFM_INITIALIZED && data != 0) {
        // TRUE says that `data` is a path string and not an item list.
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

// COM for the length of one picker run; the shell's picker needs it.
class ComScope {
public:
    // S_FALSE, for COM already initialised on this thread, counts as success and needs its own
    // CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be balanced, or the destructor
    // would undo an initialisation made elsewhere.
    ComScope() : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (m_initialised) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_initialised;
};

// The filter string of the open-file dialog: name, NUL, patterns, NUL, ..., NUL.
std::wstring FilterString(const std::vector<FileFilterEntry>& filters) {
    // One entry "Text" with "*.txt" gives: Text NUL *.txt NUL NUL. The NULs are pushed as
    // characters because appending the literal L"\0" would stop at its NUL and add nothing.
    std::wstring filter;
    for (const FileFilterEntry& entry : filters) {
        filter += zandrel::WideFromUtf8(entry.name);
        filter.push_back(L'\0');
        filter += zandrel::WideFromUtf8(entry.patterns);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    return filter;
}

}  // namespace

int ShowMessageBox(Window owner, const std::string& text, const std::string& caption, unsigned type) {
    // The converted temporaries live until MessageBoxW returns. The result is 0 when the box could
    // not be shown.
    return MessageBoxW(owner, zandrel::WideFromUtf8(text).c_str(), zandrel::WideFromUtf8(caption).c_str(), type);
}

std::optional<std::string> BrowseForFolder(Window owner, const std::string& title, bool fileSystemOnly,
                                           const std::string& initialSelection) {
    ComScope com;
    // Both strings must stay alive across SHBrowseForFolderW, since `info` holds only pointers to
    // them.
    const std::wstring wideTitle = zandrel::WideFromUtf8(title);
    const std::wstring selection = zandrel::WideFromUtf8(initialSelection);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = wideTitle.c_str();
    // Without the flag a virtual folder can be chosen too; it has no path, so the conversion below
    // fails and the result is nothing.
    info.ulFlags = fileSystemOnly ? BIF_RETURNONLYFSDIRS : 0;
    info.lpfn = BrowseCallback;
    info.lParam = selection.empty() ? 0 : reinterpret_cast<LPARAM>(selection.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (list == nullptr) {
        return std::nullopt;
    }
    wchar_t path[MAX_PATH] = {};
    const bool converted = SHGetPathFromIDListW(list, path) != FALSE;
    // The list belongs to the shell's allocator, also when it names no folder.
    CoTaskMemFree(list);
    if (!converted || path[0] == L'\0') {
        return std::nullopt;
    }
    return zandrel::Utf8FromWide(path);
}

std::optional<std::vector<std::string>> OpenFiles(Window owner, const std::vector<FileFilterEntry>& filters,
                                                  std::uint32_t flags, std::uint32_t bufferSize) {
    if (bufferSize < 2) {
        return std::nullopt;
    }
    const std::wstring filter = FilterString(filters);
    // The zeros mean that the dialog opens with no preset file name.
    std::vector<wchar_t> buffer(bufferSize, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    // The caller's flags; OFN_EXPLORER keeps a multiple choice in the form
    // folder NUL name NUL ... NUL with long names. Without it the system
    // falls back to its old dialog, which separates short names by blanks.
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = bufferSize;
    dialog.Flags = flags | OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    const wchar_t* first = buffer.data();
    // One file leaves "C:\data\a.txt" NUL NUL, so `name` is empty. Two files leave "C:\data" NUL
    // "a.txt" NUL "b.txt" NUL NUL, so `name` starts at "a.txt" and the first string is the folder.
    const wchar_t* name = first + std::wcslen(first) + 1;
    if (*name == L'\0') {
        paths.push_back(zandrel::Utf8FromWide(first));  // one file: its full path
        return paths;
    }
    std::wstring folder = first;
    // A drive root such as "C:\" already ends in a backslash; "C:\data" needs one.
    if (folder.back() != L'\\') {
        folder.push_back(L'\\');
    }
    for (; *name != L'\0'; name += std::wcslen(name) + 1) {
        paths.push_back(zandrel::Utf8FromWide(folder + name));
    }
    return paths;
}

std::optional<unsigned> TrackPopup(Window owner, const std::vector<MenuEntry>& entries, int screenX, int screenY) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return std::nullopt;
    }
    for (const MenuEntry& entry : entries) {
        AppendMenuEntry(menu, entry);
    }
    // TPM_RETURNCMD makes the return value the chosen command, and TPM_NONOTIFY keeps the owner
    // from being notified of it. A dismissed menu and a failure both give 0, so an entry with id 0
    // cannot be reported as chosen.
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenX, screenY, 0,
                                       owner, nullptr);
    DestroyMenu(menu);
    if (chosen == 0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(chosen);
}

std::uintptr_t ShowWaitCursor() {
    return reinterpret_cast<std::uintptr_t>(SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))));  // IDC_WAIT
}

// A `previous` of 0 means there was no cursor before, and SetCursor with null then shows none
// again.
void RestoreCursor(std::uintptr_t previous) { SetCursor(reinterpret_cast<HCURSOR>(previous)); }

bool InitControlClasses(std::uint32_t classes) {
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof(init);
    init.dwICC = classes;
    return InitCommonControlsEx(&init) != FALSE;
}

bool InitOle() { return SUCCEEDED(OleInitialize(nullptr)); }

void RunMessageLoop() {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; "> 0" ends the loop for both, where a
    // plain truth test would dispatch after an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 characters at first, and the call is repeated.
        if (length < path.size()) {
            return zandrel::Utf8FromWide(std::wstring_view(path.data(), length));
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace win32
