// The system's modal boxes, pickers and menus, and the start-up calls.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/native_text.h"
#include "platform/win32/win32_api.h"

namespace win32 {
namespace {

int CALLBACK BrowseCallback(HWND picker, UINT message, LPARAM, LPARAM data) {
    // Once the picker is open, it selects the folder it was given.
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

// COM for the length of one picker run; the shell's picker needs it.
class ComScope {
public:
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
std::string FilterString(const std::vector<FileFilterEntry>& filters) {
    std::string filter;
    for (const FileFilterEntry& entry : filters) {
        filter += entry.name;
        filter.push_back('\0');
        filter += entry.patterns;
        filter.push_back('\0');
    }
    filter.push_back('\0');
    return filter;
}

}  // namespace

int ShowMessageBox(Window owner, const std::string& text, const std::string& caption, unsigned type) {
    const CentredMessageBox centred(owner);
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type);
}

std::optional<std::string> BrowseForFolder(Window owner, const std::string& title, bool fileSystemOnly,
                                           const std::string& initialSelection) {
    ComScope com;
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = fileSystemOnly ? BIF_RETURNONLYFSDIRS : 0;
    info.lpfn = BrowseCallback;
    info.lParam = initialSelection.empty() ? 0 : reinterpret_cast<LPARAM>(initialSelection.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (list == nullptr) {
        return std::nullopt;
    }
    char path[MAX_PATH] = {};
    const bool converted = SHGetPathFromIDListA(list, path) != FALSE;
    // The list belongs to the shell's allocator, also when it names no folder.
    CoTaskMemFree(list);
    if (!converted || path[0] == '\0') {
        return std::nullopt;
    }
    return std::string(path);
}

std::optional<std::vector<std::string>> OpenFiles(Window owner, const std::vector<FileFilterEntry>& filters,
                                                  std::uint32_t flags, std::uint32_t bufferSize) {
    if (bufferSize < 2) {
        return std::nullopt;
    }
    const std::string filter = FilterString(filters);
    std::vector<char> buffer(bufferSize, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = bufferSize;
    // The caller's flags; OFN_EXPLORER keeps a multiple choice in the form
    // folder NUL name NUL ... NUL with long names. Without it the system
    // falls back to its old dialog, which separates short names by blanks.
    dialog.Flags = flags | OFN_EXPLORER;
    if (!GetOpenFileNameA(&dialog)) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    const char* first = buffer.data();
    const char* name = first + std::strlen(first) + 1;
    if (*name == '\0') {
        paths.emplace_back(first);  // one file: its full path
        return paths;
    }
    std::string folder = first;
    if (folder.back() != '\\') {
        folder.push_back('\\');
    }
    for (; *name != '\0'; name += std::strlen(name) + 1) {
        paths.push_back(folder + name);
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
        if (length < path.size()) {
            return Narrow(path.data(), static_cast<int>(length));
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace win32
