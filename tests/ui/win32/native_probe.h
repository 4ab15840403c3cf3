#pragma once

// What the system itself says about the windows and the resources of the
// program under test. Like native_input.h it takes only types that the
// layer's headers and <windows.h> both accept.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Global, as <windows.h> declares it.
struct HWND__;

namespace zandrel {

namespace native_probe {

using Window = ::HWND__*;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::string ClassName(Window window);
std::uint32_t Style(Window window);
std::uint32_t ExtendedStyle(Window window);
Rect ClientRect(Window window);
// A control's rectangle in its dialog's client area.
Rect ControlRect(Window control);
// MapDialogRect: each of the four values from dialog units of `dialog` to pixels.
Rect MapDialogUnits(Window dialog, Rect units);
// GetNextDlgTabItem from `control`, null for the first.
Window NextTabStop(Window dialog, Window control);
// DM_GETDEFID: the default push button's identifier, 0 for none.
int DefaultButton(Window dialog);
std::string FontFace(Window window);
bool HasIcon(Window window, bool big);
// STM_GETICON: an icon label shows an icon.
bool LabelShowsIcon(Window label);
// WM_QUERYDRAGICON through the window's own procedure: an icon handle or null.
bool DragIconGiven(Window window);

struct MenuEntry {
    unsigned id = 0;
    std::string text;
    bool separator = false;
};
// The system's window menu of `window`, as it pops up.
std::vector<MenuEntry> WindowMenu(Window window);

bool Enabled(Window window);
// GetDlgItem: the control `id` of a window.
Window Item(Window window, int id);
// The visible window of class `className` that `owner` owns; null for none.
Window OwnedWindow(Window owner, const std::string& className);
// These four ask the window's own thread and wait for it a second at most,
// so that a thread that watches a window never hangs on it.
std::string Caption(Window window);
std::string ItemText(Window window, int id);
int ProgressBarPos(Window window, int id);
// Presses the button `id` as a click does (BM_CLICK, handled by the window's thread).
void PressButton(Window window, int id);
// What taskkill without /F does: WM_CLOSE posted to the window.
void PostClose(Window window);
// What the system does when the session ends: WM_QUERYENDSESSION sent and
// answered, true for yes; then WM_ENDSESSION (TRUE) sent without waiting
// for the answer, so that the caller can let a held run go meanwhile.
bool QueryEndSession(Window window);
void NotifyEndSession(Window window);
// Saves what the window shows on the screen as a PNG file.
bool SaveWindowBitmap(Window window, const std::string& path);

// Paints `window` and its controls now, then saves it as SaveWindowBitmap does.
bool SavePaintedWindow(Window window, const std::string& path);

// Opens the system's window menu of `window` as Alt+Space does; once it is
// up, saves its picture as a PNG file at `picture` and closes it. Whether
// the picture was saved.
bool SaveWindowMenuPicture(Window window, const std::string& picture);

// What a message box of the system showed.
struct MessageBoxSeen {
    bool shown = false;
    std::string text;                  // its text, as the box holds it
    std::vector<std::string> buttons;  // the texts of its buttons
    Rect textRect;                     // where the text stands, in the box's client area
    Rect frame;                        // where the box stands on the screen
    bool pictureSaved = false;
};
// Calls `show`, which opens a message box on this thread and waits for it.
// Once the box is up, reads it, saves its picture as a PNG file at
// `picture` and presses its first button.
MessageBoxSeen WhileMessageBoxShown(const std::function<void()>& show, const std::string& picture);

// The program module's resources.
std::string ResourceString(unsigned id);
bool IconResourceLoads(unsigned id);
// A value of the version information's "080404b0" block; empty when missing.
std::string VersionString(const std::string& name);
struct FixedVersion {
    std::uint16_t file[4] = {};
    std::uint16_t product[4] = {};
    std::uint32_t fileType = 0;
    std::vector<std::uint32_t> translations;  // language << 16 | code page
};
FixedVersion VersionNumbers();

// LB_GETHORIZONTALEXTENT: how far a list box scrolls sideways, in pixels.
int ListHorizontalExtent(Window list);
// The width of each item of a list box drawn with the list's own font, in pixels.
std::vector<int> ListItemWidths(Window list);

}  // namespace native_probe

}  // namespace zandrel
