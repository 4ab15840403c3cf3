// The system's modal boxes, pickers and menus, and the start-up calls.
#include "dialog_layer/win32/win32_backend.h"
// After <windows.h>, which they build on.
#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "base/windows_text.h"

namespace zandrel {

namespace backend {
namespace {

int CALLBACK BrowseCallback(HWND picker, UINT message, LPARAM, LPARAM data) {
    // Once the picker is open, it selects the folder it was given.
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

// COM for the length of one picker run; the shell's picker needs it.
class ComScope {
public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

// The filter string of the open-file dialog: name, NUL, patterns, NUL, ..., NUL.
std::wstring FilterString(const std::vector<FileFilter>& filters) {
    std::wstring filter;
    for (const FileFilter& entry : filters) {
        filter += WideFromUtf8(entry.name);
        filter.push_back(L'\0');
        filter += WideFromUtf8(entry.patterns);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    return filter;
}

// The open-file dialog's result buffer, grown from the dialog's hook before
// the system fills it. A choice longer than a fixed buffer would fail on
// Windows (FNERR_BUFFERTOOSMALL) and overrun the buffer under Wine; the
// result is never longer than the file name box and its folder together.
class ChoiceBuffer {
public:
    ChoiceBuffer(OPENFILENAMEW& dialog, std::size_t size) : chars_(size, L'\0'), own_(&dialog) { Point(dialog); }

    // The structure the system reads the buffer from, as its hook is told:
    // the caller's own, or a copy of it.
    void Follow(OPENFILENAMEW* dialog) { seen_ = dialog; }

    // What the system wrote once the dialog has ended.
    const wchar_t* data() const { return chars_.data(); }

    // The path the dialog starts with, when it fits.
    void Propose(const std::wstring& path) {
        if (path.size() < chars_.size()) std::copy(path.begin(), path.end(), chars_.begin());
    }

    // Makes room for what the dialog `window` would return now.
    void Fit(HWND window) {
        const LRESULT names = SendMessageW(window, CDM_GETSPEC, 0, 0);
        const LRESULT folder = SendMessageW(window, CDM_GETFOLDERPATH, 0, 0);
        if (names < 0 || folder < 0) {
            return;
        }
        const std::size_t needed = static_cast<std::size_t>(names) + static_cast<std::size_t>(folder) + 2;
        if (needed <= chars_.size()) {
            return;
        }
        chars_.resize(needed, L'\0');
        Point(*own_);
        if (seen_ != nullptr) {
            Point(*seen_);
        }
    }

private:
    void Point(OPENFILENAMEW& dialog) {
        dialog.lpstrFile = chars_.data();
        dialog.nMaxFile = static_cast<DWORD>(chars_.size());
    }

    std::vector<wchar_t> chars_;
    OPENFILENAMEW* own_;
    OPENFILENAMEW* seen_ = nullptr;
};

ChoiceBuffer& BufferOf(const OPENFILENAMEW& dialog) {
    return *reinterpret_cast<ChoiceBuffer*>(dialog.lCustData);
}

// OK, pressed or reached with Enter from the file name box, reaches the
// dialog itself, not its hook: the names typed there are measured here.
LRESULT CALLBACK OkSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        reinterpret_cast<ChoiceBuffer*>(data)->Fit(window);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, OkSubclass, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// A chosen file opened from the list (double click, Enter) skips OK; a
// change of the selection comes first.
UINT_PTR CALLBACK FileDialogHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) {
        return 0;
    }
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    const HWND dialog = GetParent(hook);
    if (notify->hdr.code == CDN_INITDONE) {
        ChoiceBuffer& buffer = BufferOf(*notify->lpOFN);
        buffer.Follow(notify->lpOFN);
        SetWindowSubclass(dialog, OkSubclass, 0, reinterpret_cast<DWORD_PTR>(&buffer));
    } else if (notify->hdr.code == CDN_SELCHANGE) {
        BufferOf(*notify->lpOFN).Fit(dialog);
    }
    return 0;
}

}  // namespace

int ShowMessageBox(Window owner, const std::string& text, const std::string& detail, const std::string& caption,
                   unsigned type) {
    // The system's box has one text: the reason goes under it after a blank line.
    const std::string shown = detail.empty() ? text : text + "\n\n" + detail;
    const win32::CentredMessageBox centred(owner);
    return MessageBoxW(owner, WideFromUtf8(shown).c_str(), WideFromUtf8(caption).c_str(), type);
}

std::optional<std::string> PickFolder(Window owner, const std::string& title, bool fileSystemOnly,
                                      const std::string& initialSelection) {
    ComScope com;
    const std::wstring wideTitle = WideFromUtf8(title);
    const std::wstring selection = WideFromUtf8(initialSelection);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = wideTitle.c_str();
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
    return Utf8FromWide(path);
}

std::optional<std::vector<std::string>> PickOpenFiles(Window owner, const std::vector<FileFilter>& filters, bool,
                                                      std::uint32_t flags, std::uint32_t bufferSize,
                                                      const std::string& fileName) {
    // A caller without a buffer of its own still gets one path's room.
    bufferSize = std::max<std::uint32_t>(bufferSize, MAX_PATH);
    const std::wstring filter = FilterString(filters);
    OPENFILENAMEW dialog{};
    // The caller's size is where the buffer starts; the hook grows it.
    ChoiceBuffer buffer(dialog, bufferSize);
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    // The caller's flags; OFN_EXPLORER keeps a multiple choice in the form
    // folder NUL name NUL ... NUL with long names. Without it the system
    // falls back to its old dialog, which separates short names by blanks.
    // A dialog with a hook is resizable only when asked.
    dialog.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    dialog.lpfnHook = FileDialogHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&buffer);
    // A folder is where the dialog opens; a file's path in the buffer opens
    // its folder with its name proposed.
    // A path whose folder is gone is left out: the dialog then opens where it can.
    const std::wstring initial = WideFromUtf8(fileName);
    const auto isFolder = [](const std::wstring& path) {
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    };
    const std::wstring::size_type slash = initial.find_last_of(L"\\/");
    if (isFolder(initial)) {
        dialog.lpstrInitialDir = initial.c_str();
    } else if (slash != std::wstring::npos && isFolder(initial.substr(0, slash == 2 ? 3 : slash))) {
        buffer.Propose(initial);
    }
    if (!GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    const wchar_t* first = buffer.data();
    const wchar_t* name = first + std::wcslen(first) + 1;
    if (*name == L'\0') {
        paths.push_back(Utf8FromWide(first));  // one file: its full path
        return paths;
    }
    std::wstring folder = first;
    if (folder.back() != L'\\') {
        folder.push_back(L'\\');
    }
    for (; *name != L'\0'; name += std::wcslen(name) + 1) {
        paths.push_back(Utf8FromWide(folder + name));
    }
    return paths;
}

std::optional<std::string> PickSaveFile(Window owner, const std::vector<FileFilter>& filters,
                                        const std::string& defaultExtension, const std::string& fileName) {
    const std::wstring filter = FilterString(filters);
    const std::wstring extension = WideFromUtf8(defaultExtension);
    // Room for any path the dialog can give back.
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring proposed = WideFromUtf8(fileName);
    if (proposed.size() < buffer.size()) std::copy(proposed.begin(), proposed.end(), buffer.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (!GetSaveFileNameW(&dialog)) {
        return std::nullopt;
    }
    return Utf8FromWide(buffer.data());
}

std::optional<unsigned> TrackPopupMenu(Window owner, const std::vector<MenuItem>& entries, int screenX, int screenY) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return std::nullopt;
    }
    for (const MenuItem& entry : entries) {
        AppendMenuItem(menu, entry);
    }
    const BOOL chosen =
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenX, screenY, 0, owner, nullptr);
    DestroyMenu(menu);
    if (chosen == 0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(chosen);
}

// Nothing to start: the system's windows need no toolkit object.
class Toolkit {};

void ToolkitEnd::operator()(Toolkit* toolkit) const {
    delete toolkit;
}

ToolkitPtr StartToolkit(int&, char*[]) {
    return ToolkitPtr(new Toolkit);
}

bool InitControlClasses(std::uint32_t classes) {
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof(init);
    init.dwICC = classes;
    return InitCommonControlsEx(&init) != FALSE;
}

// OLE for the thread: the shell's folder picker and controls of other programs need it.
void InitControlContainer() {
    OleInitialize(nullptr);
}

void RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The module's own path: argv[0] is whatever the caller typed.
// From the wide command line: main's `argv` holds the legacy code page's
// bytes, which cannot name every file.
std::vector<std::string> ProgramArguments(int, char*[]) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::string ModulePath(const char*) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return Utf8FromWide(std::wstring_view(path.data(), length));
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace backend

}  // namespace zandrel
