/*
 * Reads the state of live windows and of the program's own resources through Win32 calls, and
 * turns the answers into plain structs and UTF-8 strings. Most functions are single queries that
 * keep nothing between calls. Two of them work while a modal loop blocks the calling thread: they
 * set a thread timer, publish a stack object through a global pointer, and let the timer callback
 * read, photograph and dismiss the box or menu from inside that loop. Pictures take one path:
 * screen pixels are copied to a bitmap, read back as rows, encoded as PNG in memory and written to
 * a file.
 */
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>

#include "native_probe.h"

namespace zandrel {

namespace native_probe {
namespace {

// Converts in two passes, the first only to learn the UTF-8 size. The explicit length lets callers
// pass text without a NUL. Zero and negative lengths must stop here, because the system call
// rejects 0 and takes -1 to mean NUL-terminated text.
std::string Narrow(const wchar_t* text, int length) {
    if (length <= 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// Bitwise CRC-32 with the reflected polynomial, as PNG chunks need it. Subtracting the low bit
// from 0 gives a mask of all ones or all zeros, so the polynomial is mixed in only when the bit
// shifted out is 1.
std::uint32_t Crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast a signed char of 0x80 or more would sign-extend and disturb the upper
        // 24 bits.
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The length field counts the data alone, while the checksum covers the four type letters and the
// data. `type` must have at least four characters.
void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    PutBigEndian32(png, Crc32Of(typed));
}

// A PNG file of 24-bit bottom-up BGR rows, as GetDIBits gives them. The
// zlib stream holds stored blocks: a picture for a person, not for size.
std::string PngOfRows(const std::vector<char>& pixels, int width, int height, DWORD stride) {
    std::string raw;
    for (int y = height - 1; y >= 0; --y) {
        raw.push_back('\0');  // no filter
        // Stepping by `stride` skips the padding at each row's end: at width 5 a row has 15 bytes
        // of pixels in a stride of 16. The rows are visited from last to first because PNG starts
        // at the top.
        const char* row = pixels.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            raw.push_back(row[3 * x + 2]);
            raw.push_back(row[3 * x + 1]);
            raw.push_back(row[3 * x]);
        }
    }
    std::string zlib{'\x78', '\x01'};
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. Both sums stay below 65521 and
    // so fit in 16 bits each, which lets them be joined without overlap.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, hence the cut at 65535. With 70000 raw bytes the first
    // block takes 65535 and carries flag 0, the second takes 4465 and carries flag 1 as the last.
    // The length and its complement go low byte first.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
    }
    // Big-endian, unlike the block lengths above.
    PutBigEndian32(zlib, b << 16 | a);

    std::string header;
    PutBigEndian32(header, static_cast<std::uint32_t>(width));
    PutBigEndian32(header, static_cast<std::uint32_t>(height));
    header += std::string{'\x08', '\x02', '\x00', '\x00', '\x00'};  // 8 bits, RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", std::string());
    return png;
}

Rect FromRect(const RECT& rect) {
    return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// The version resource of this program, as the system reads it from the file.
std::vector<unsigned char> VersionBlock() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<unsigned char> block(size);
    // An empty block stands for failure, and both callers test for it before they query anything.
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        block.clear();
    }
    return block;
}

std::string WindowText(HWND window) {
    wchar_t text[4096] = {};
    return Narrow(text, GetWindowTextW(window, text, 4096));
}

// State shared between WhileMessageBoxShown, on whose stack it lives, and the timer callback.
// `timer` is 0 once the callback has ended the timer itself.
struct BoxWatch {
    std::string picture;
    MessageBoxSeen seen;
    UINT_PTR timer = 0;
};
// A timer callback gets no pointer from its creator, so the state travels through this global. It
// is set only while `show` runs, and calls must not nest.
BoxWatch* g_watch = nullptr;

// Stops at the first visible window of the system's dialog class. When none matches, the caller's
// handle stays null.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && ClassName(window) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A label without text, such as one that holds an icon, is passed over. If several labels have
// text, the last one enumerated stays in `text` and `textRect`.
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
    // Until the box shows: the timer runs only in the box's own loop, or in
    // one that comes before it, and goes when `show` returns.
    if (box == nullptr) return;
    // Ended before the reading starts, so that no later tick can append the buttons a second time
    // while the box is still closing. The zero tells WhileMessageBoxShown that there is nothing
    // left to kill.
    KillTimer(nullptr, timer);
    g_watch->timer = 0;
    g_watch->seen.shown = true;
    RECT frame{};
    GetWindowRect(box, &frame);
    g_watch->seen.frame = FromRect(frame);
    EnumChildWindows(box, ReadControl, 0);
    // The picture is copied from the screen, so the box and its controls have to be painted first.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    g_watch->seen.pictureSaved = SaveWindowBitmap(box, g_watch->picture);
    if (HWND button = FindWindowExW(box, nullptr, L"Button", nullptr)) {
        // Posted, not sent: this callback returns first, and the box's own loop then handles the
        // click and closes the box.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
}

}  // namespace

std::string ClassName(Window window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return Narrow(name, length);
}

std::uint32_t Style(Window window) {
    return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE));
}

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
    // The RECT is treated as two points, both mapped from screen coordinates to the parent's
    // client area.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return FromRect(rect);
}

Rect MapDialogUnits(Window dialog, Rect units) {
    RECT rect{units.left, units.top, units.right, units.bottom};
    MapDialogRect(dialog, &rect);
    return FromRect(rect);
}

Window NextTabStop(Window dialog, Window control) {
    return GetNextDlgTabItem(dialog, control, FALSE);
}

int DefaultButton(Window dialog) {
    const LRESULT result = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // The high word tells whether the low word holds an identifier at all. A reply of 0x534B0001
    // gives 1; without the DC_HASDEFID mark the result is 0.
    return HIWORD(result) == DC_HASDEFID ? LOWORD(result) : 0;
}

std::string FontFace(Window window) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    // A null font means that the control draws with the system font, and the name is then empty.
    if (font == nullptr || GetObjectW(font, sizeof(description), &description) == 0) {
        return {};
    }
    return Narrow(description.lfFaceName, lstrlenW(description.lfFaceName));
}

bool HasIcon(Window window, bool big) {
    return SendMessageW(window, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0) != 0;
}

bool LabelShowsIcon(Window label) {
    return SendMessageW(label, STM_GETICON, 0, 0) != 0;
}

bool DragIconGiven(Window window) {
    return SendMessageW(window, WM_QUERYDRAGICON, 0, 0) != 0;
}

std::vector<MenuEntry> WindowMenu(Window window) {
    std::vector<MenuEntry> entries;
    // FALSE asks for the window's own copy of the menu; TRUE would reset it to the default.
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        // Filled anew for each item, because the call overwrites `cch` with the length of the text
        // it found. An item whose query fails is left out, so an index in the result need not be
        // the menu position.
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

bool Enabled(Window window) {
    return IsWindowEnabled(window) != FALSE;
}

Window OwnedWindow(Window owner, const std::string& className) {
    // Widens character by character, which is right for ASCII class names only.
    const std::wstring wide(className.begin(), className.end());
    // Each search resumes after the window found last, so hidden windows and those of other owners
    // are stepped over.
    for (HWND window = FindWindowExW(nullptr, nullptr, wide.c_str(), nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, wide.c_str(), nullptr)) {
        if (GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

Window Item(Window window, int id) {
    return GetDlgItem(window, id);
}

std::string Caption(Window window) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    // The count of 1024 includes the NUL, so longer text is cut at 1023 characters. A timeout and
    // an empty caption both give an empty string.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                             &length)) {
        return {};
    }
    return Narrow(text, static_cast<int>(length));
}

std::string ItemText(Window window, int id) {
    return Caption(GetDlgItem(window, id));
}

int ProgressBarPos(Window window, int id) {
    // Stays 0 when no answer comes in time, which a caller can't tell from a bar at its start.
    DWORD_PTR position = 0;
    SendMessageTimeoutW(GetDlgItem(window, id), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position);
    return static_cast<int>(position);
}

void PressButton(Window window, int id) {
    PostMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

void PostClose(Window window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
}

bool QueryEndSession(Window window) {
    DWORD_PTR answer = 0;
    // Two conditions: a reply has to arrive within ten seconds, and it has to be yes. A timeout
    // therefore counts as no.
    return SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer) !=
               0 &&
           answer != FALSE;
}

void NotifyEndSession(Window window) {
    // Returns at once only for a window of another thread; for one of the calling thread the
    // procedure runs before the return.
    SendNotifyMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
}

// Copies the window's rectangle from the screen, frame included, so whatever covers the window
// appears in the picture too.
bool SaveWindowBitmap(Window window, const std::string& path) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) {
        return false;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
    // GetDIBits needs a bitmap that is not selected into a device context, so it is taken out
    // before the read.
    SelectObject(memory, previous);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files keep their rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Rows are padded to a multiple of four bytes: width 101 needs 303 bytes and gets 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    // The call returns the number of rows it read, so anything but the full height is a failure.
    const bool read = copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out << PngOfRows(pixels, width, height, stride);
    return static_cast<bool>(out);
}

namespace {

struct MenuWatch {
    std::string picture;
    int ticks = 0;
    bool saved = false;
};
MenuWatch* g_menuWatch = nullptr;
// Only a bound on a menu that never comes, so that the test fails instead of hanging.
constexpr int kMenuGiveUpTicks = 200;

// Runs in the menu's own loop, which dispatches this thread's timers.
void CALLBACK WatchForMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // KillTimer does not take back a tick that is already queued, so one may arrive after
    // SaveWindowMenuPicture has cleared the pointer.
    if (g_menuWatch == nullptr) {
        KillTimer(nullptr, timer);
        return;
    }
    const HWND popup = FindWindowW(L"#32768", nullptr);
    const bool shown = popup != nullptr && IsWindowVisible(popup);
    // Only ticks without a visible menu are counted. At 50 ms each, 200 of them give up after
    // about ten seconds; `saved` then stays false and EndMenu still runs.
    if (!shown && ++g_menuWatch->ticks < kMenuGiveUpTicks) return;
    KillTimer(nullptr, timer);
    if (shown) g_menuWatch->saved = SavePaintedWindow(popup, g_menuWatch->picture);
    EndMenu();
}

}  // namespace

bool SavePaintedWindow(Window window, const std::string& path) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    return SaveWindowBitmap(window, path);
}

bool SaveWindowMenuPicture(Window window, const std::string& picture) {
    MenuWatch watch;
    watch.picture = picture;
    g_menuWatch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchForMenu);
    // Blocks until the menu closes, so the timer has to be running before. The space as the key is
    // what picks the window menu.
    SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    KillTimer(nullptr, timer);
    g_menuWatch = nullptr;
    return watch.saved;
}

MessageBoxSeen WhileMessageBoxShown(const std::function<void()>& show, const std::string& picture) {
    BoxWatch watch;
    watch.picture = picture;
    g_watch = &watch;
    // A thread timer: the box's own message loop runs it.
    watch.timer = SetTimer(nullptr, 0, 50, WatchForBox);
    // Has to run its message loop on this thread, or the timer never fires. If it returns without
    // a box, `shown` stays false.
    show();
    if (watch.timer != 0) KillTimer(nullptr, watch.timer);  // no box came
    g_watch = nullptr;
    return watch.seen;
}

std::string ResourceString(unsigned id) {
    const wchar_t* text = nullptr;
    // Length 0: a pointer to the resource's own text, which has no NUL.
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    // A missing string has length 0 and comes back empty.
    return Narrow(text, length);
}

bool IconResourceLoads(unsigned id) {
    // LR_SHARED leaves the handle to the system, so it is not destroyed here.
    return LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED) !=
           nullptr;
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
    // `value` points into `block`, so the text is copied out before the block goes.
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
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length)) {
        // `length` is in bytes and each entry is two words, language then code page. Eight bytes
        // give two entries; the words 0x0804 and 0x04B0 become 0x080404B0. An odd word at the end
        // is ignored.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
            version.translations.push_back(static_cast<std::uint32_t>(translations[i]) << 16 | translations[i + 1]);
        }
    }
    return version;
}

int ListHorizontalExtent(Window list) {
    return static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
}

std::vector<int> ListItemWidths(Window list) {
    std::vector<int> widths;
    const HDC dc = GetDC(list);
    // A fresh device context holds the system font, so without this the widths would not match
    // what the list draws.
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The extra character is room for the NUL that LB_GETTEXT writes; the measuring below uses
        // the returned length, which leaves it out.
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        const auto length = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(length), &size);
        widths.push_back(static_cast<int>(size.cx));
    }
    // The list's font is still in use by the list, so it is taken out of the context before the
    // release.
    SelectObject(dc, before);
    ReleaseDC(list, dc);
    return widths;
}

}  // namespace native_probe

}  // namespace zandrel
