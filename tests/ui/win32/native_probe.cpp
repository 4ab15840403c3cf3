#include <windows.h>

#include "native_probe.h"

namespace native_probe {
namespace {

std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

Rect FromRect(const RECT& rect) { return Rect{rect.left, rect.top, rect.right, rect.bottom}; }

// The version resource of this program, as the system reads it from the file.
std::vector<unsigned char> VersionBlock() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        block.clear();
    }
    return block;
}

std::wstring Widen(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string WindowText(HWND window) {
    wchar_t text[4096] = {};
    return Narrow(text, GetWindowTextW(window, text, 4096));
}

// The window as the screen shows it, frame and caption included, as a 24-bit BMP file.
bool SavePicture(HWND window, const std::string& path) {
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files store it
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (lines != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    HANDLE out =
        CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
              WriteFile(out, &info, sizeof info, &written, nullptr) &&
              WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return ok;
}

struct BoxWatch {
    std::string picture;
    MessageBoxSeen seen;
    int ticks = 0;
};
BoxWatch* g_watch = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && ClassName(window) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK ReadControl(HWND control, LPARAM) {
    const std::string name = ClassName(control);
    if (name == "Button") {
        g_watch->seen.buttons.push_back(WindowText(control));
    } else if (name == "Static" && GetWindowTextLengthW(control) > 0) {
        g_watch->seen.text = WindowText(control);
        g_watch->seen.textRect = ControlRect(control);
    }
    return TRUE;
}

void CALLBACK WatchForBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    // Ten seconds at most; the box then stays for the test's timeout to end.
    if (box == nullptr && ++g_watch->ticks < 200) return;
    KillTimer(nullptr, timer);
    if (box == nullptr) return;
    g_watch->seen.shown = true;
    EnumChildWindows(box, ReadControl, 0);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    g_watch->seen.pictureSaved = SavePicture(box, g_watch->picture);
    if (HWND button = FindWindowExW(box, nullptr, L"Button", nullptr)) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
}

}  // namespace

std::string ClassName(Window window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return Narrow(name, length);
}

std::uint32_t Style(Window window) { return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE)); }

std::uint32_t ExtendedStyle(Window window) {
    return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_EXSTYLE));
}

Rect ClientRect(Window window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return FromRect(rect);
}

Rect ControlRect(Window control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return FromRect(rect);
}

Rect MapDialogUnits(Window dialog, Rect units) {
    RECT rect{units.left, units.top, units.right, units.bottom};
    MapDialogRect(dialog, &rect);
    return FromRect(rect);
}

Window NextTabStop(Window dialog, Window control) { return GetNextDlgTabItem(dialog, control, FALSE); }

int DefaultButton(Window dialog) {
    const LRESULT result = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(result) == DC_HASDEFID ? LOWORD(result) : 0;
}

std::string FontFace(Window window) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    if (font == nullptr || GetObjectW(font, sizeof(description), &description) == 0) {
        return {};
    }
    return Narrow(description.lfFaceName, lstrlenW(description.lfFaceName));
}

bool HasIcon(Window window, bool big) {
    return SendMessageW(window, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0) != 0;
}

bool LabelShowsIcon(Window label) { return SendMessageW(label, STM_GETICON, 0, 0) != 0; }

bool DragIconGiven(Window window) { return SendMessageW(window, WM_QUERYDRAGICON, 0, 0) != 0; }

std::vector<MenuEntry> WindowMenu(Window window) {
    std::vector<MenuEntry> entries;
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            entries.push_back(MenuEntry{info.wID, Narrow(text, lstrlenW(text)), (info.fType & MFT_SEPARATOR) != 0});
        }
    }
    return entries;
}

MessageBoxSeen WhileMessageBoxShown(const std::function<void()>& show, const std::string& picture) {
    BoxWatch watch;
    watch.picture = picture;
    g_watch = &watch;
    // A thread timer: the box's own message loop runs it.
    SetTimer(nullptr, 0, 50, WatchForBox);
    show();
    g_watch = nullptr;
    return watch.seen;
}

std::string ResourceString(unsigned id) {
    const wchar_t* text = nullptr;
    // Length 0: a pointer to the resource's own text, which has no NUL.
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return Narrow(text, length);
}

bool IconResourceLoads(unsigned id) {
    return LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0,
                      LR_DEFAULTSIZE | LR_SHARED) != nullptr;
}

std::string VersionString(const std::string& name) {
    std::vector<unsigned char> block = VersionBlock();
    if (block.empty()) {
        return {};
    }
    const std::wstring query = L"\\StringFileInfo\\080404b0\\" + std::wstring(name.begin(), name.end());
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
        return {};
    }
    return Narrow(value, lstrlenW(value));
}

FixedVersion VersionNumbers() {
    FixedVersion version;
    std::vector<unsigned char> block = VersionBlock();
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (block.empty() || !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        return version;
    }
    const DWORD words[4] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                            fixed->dwProductVersionLS};
    for (int i = 0; i < 2; ++i) {
        version.file[2 * i] = HIWORD(words[i]);
        version.file[2 * i + 1] = LOWORD(words[i]);
        version.product[2 * i] = HIWORD(words[2 + i]);
        version.product[2 * i + 1] = LOWORD(words[2 + i]);
    }
    version.fileType = fixed->dwFileType;
    WORD* translations = nullptr;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &length)) {
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
            version.translations.push_back(static_cast<std::uint32_t>(translations[i]) << 16 | translations[i + 1]);
        }
    }
    return version;
}

}  // namespace native_probe
