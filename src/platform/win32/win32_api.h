#pragma once

// The backend's side that calls the system. The layer's headers and
// <windows.h> define many of the same names (HWND aside, in different
// forms), so no source includes both: the layer's side of the backend calls
// these functions, which take only standard types and the handle types both
// spell alike, and a few files implement them over <windows.h>. The names
// stay clear of the macros <windows.h> defines (SendMessage and the like).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/progress.h"

struct HWND__;
struct HDC__;
struct HMENU__;
struct HICON__;

namespace win32 {

using Window = HWND__*;
using Menu = HMENU__*;
using NativeIcon = HICON__*;

// ---- Dialogs (native_dialog.cpp) ----

// What the dialog procedure hands to the dialog it runs.
class DialogEvents {
public:
    virtual bool InitDialog(Window window) = 0;    // true: focus the first tab stop
    virtual void Command(unsigned id) = 0;         // BN_CLICKED, and IDOK/IDCANCEL
    virtual void SysCommand(unsigned id, std::intptr_t param) = 0;
    // true when the handler painted itself; false leaves painting to the system.
    virtual bool Paint() = 0;
    virtual NativeIcon QueryDragIcon() = 0;
    // WM_CLOSE: true when the dialog took it; false leaves it to the system,
    // which turns it into IDCANCEL.
    virtual bool Close() = 0;
    // WM_ENDSESSION: the session ends.
    virtual void SessionEnds() = 0;

protected:
    ~DialogEvents() = default;
};

// DialogBoxIndirectParamW over `dialogTemplate`: returns the EndDialog
// value, or -1 when the window cannot be built.
std::intptr_t RunModalDialog(const std::vector<std::uint8_t>& dialogTemplate, Window owner, DialogEvents& events);
// CreateDialogIndirectParamW: the window, or null.
Window CreateModelessDialog(const std::vector<std::uint8_t>& dialogTemplate, Window owner, DialogEvents& events);
// EndDialog: hides the window and ends its modal run, if any, with `result`.
void EndNativeDialog(Window dialog, int result);
// The events a dialog of RunModalDialog or CreateModelessDialog reports to; null for other windows.
DialogEvents* EventsOfDialog(Window dialog);
void DestroyNativeWindow(Window window);
void FocusFirstTabStop(Window dialog);

// ---- Placement (native_placement.cpp) ----

// Moves the window so that it stands centred on its owner, or on the
// screen's work area when it has no owner to be seen, and inside that work area.
void CentreOnOwner(Window window);

// While it lives, the system's message box that this thread opens over
// `owner` opens centred on it (the system's own place is the screen's middle).
class CentredMessageBox {
public:
    explicit CentredMessageBox(Window owner);
    ~CentredMessageBox();
    CentredMessageBox(const CentredMessageBox&) = delete;
    CentredMessageBox& operator=(const CentredMessageBox&) = delete;

private:
    bool m_hooked = false;
};

// ---- Windows and controls (native_window.cpp) ----

bool IsAlive(Window window);
std::string WindowText(Window window);
void SetText(Window window, const std::string& text);
Window DialogItem(Window dialog, int id);
int DialogControlId(Window control);
Window RelatedWindow(Window window, unsigned relation);  // GW_ values
bool IsVisible(Window window);
bool IsMinimized(Window window);
Window FocusedWindow();
std::uint32_t WindowStyle(Window window);
void ClientSize(Window window, int& width, int& height);
// The system's own processing of a window-menu command (DefWindowProc).
void DefaultSysCommand(Window window, unsigned id, std::intptr_t param);
std::intptr_t Send(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// The icon resource `id` of the program at the system's big or small icon size; shared, never freed.
NativeIcon LoadIconResource(unsigned id, bool big);
// Sets the window's big or small icon; returns the one it had.
NativeIcon SetWindowIcon(Window window, NativeIcon icon, bool big);

struct MenuEntry {
    unsigned flags = 0;  // MF_STRING or MF_SEPARATOR
    unsigned id = 0;
    std::string text;
};
// The window's own window menu, or with `revert` the system's default; null for none.
Menu WindowMenu(Window window, bool revert);
std::vector<MenuEntry> MenuEntries(Menu menu);
bool AppendMenuEntry(Menu menu, const MenuEntry& entry);

// ---- List boxes (native_window.cpp) ----

int ListBoxCount(Window list);
int ListBoxInsert(Window list, int index, const std::string& text);  // index or -1 (LB_ERR)
int ListBoxText(Window list, int index, std::string& text);
int ListBoxSelection(Window list);
int ListBoxSelect(Window list, int index);
int ListBoxDelete(Window list, int index);
void ListBoxClear(Window list);
// The list box keeps a share of `data` with the item until the item goes.
bool ListBoxSetOwnedData(Window list, int index, std::shared_ptr<void> data);
void* ListBoxData(Window list, int index);

// ---- Painting (native_window.cpp) ----

// BeginPaint while it lives, EndPaint when it goes.
class PaintSession {
public:
    explicit PaintSession(Window window);
    ~PaintSession();
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    HDC__* dc() const { return m_dc; }

private:
    Window m_window;
    HDC__* m_dc = nullptr;
    alignas(8) unsigned char m_paintStruct[72];  // PAINTSTRUCT
};

bool DrawIconAt(HDC__* dc, int x, int y, NativeIcon icon);
int SystemMetric(int index);

// ---- Modal services and start-up (native_services.cpp) ----

// MessageBoxW with `text`, `caption`, MB_ `type`; the button pressed.
int ShowMessageBox(Window owner, const std::string& text, const std::string& caption, unsigned type);
// SHBrowseForFolderW; the chosen folder's path, or nothing.
std::optional<std::string> BrowseForFolder(Window owner, const std::string& title, bool fileSystemOnly,
                                           const std::string& initialSelection);
struct FileFilterEntry {
    std::string name;
    std::string patterns;
};
// GetOpenFileNameW with `flags`; the chosen files as full paths, or nothing
// when cancelled or failed. The result buffer starts at `bufferSize`
// characters and grows with the choice, so every chosen file comes back.
std::optional<std::vector<std::string>> OpenFiles(Window owner, const std::vector<FileFilterEntry>& filters,
                                                  std::uint32_t flags, std::uint32_t bufferSize);
// TrackPopupMenu over `entries`; the command chosen, or nothing.
std::optional<unsigned> TrackPopup(Window owner, const std::vector<MenuEntry>& entries, int screenX, int screenY);

// ---- The progress window (native_progress.cpp) ----

// Runs `work` on a thread of its own until it ends. Meanwhile `owner` is
// disabled, so it keeps painting but takes no input; once the work has
// lasted kProgressWindowDelayMs, a window owned by it shows `progress` with
// the common controls' progress bar, and its button asks for a stop.
void RunWithProgressWindow(Window owner, const ProgressRequest& request, SharedProgress& progress,
                           const std::function<void()>& work);
// Asks the work of RunWithProgressWindow to stop as its button does.
void StopRun(SharedProgress& progress);
// Returns once the work of RunWithProgressWindow, if one runs, has ended;
// meanwhile answers only what other threads send to this one's windows.
void WaitForRunToEnd();

// ---- End requests (native_end_request.cpp) ----

// Closes the visible windows of this thread that `owner` owns, directly or
// not, innermost first, with WM_CLOSE as their close boxes do; ends a popup menu.
void CloseOwnedWindows(Window owner);
// A console's Ctrl+C, Ctrl+Break, close, logoff and shutdown events post
// WM_CLOSE to the unowned dialogs of this thread and wait until
// ConsoleEndCarriedOut; false when no handler could be set.
bool WatchConsoleEvents();
void UnwatchConsoleEvents();
void ConsoleEndCarriedOut();

// The wait cursor; Restore gives back the one it replaced.
std::uintptr_t ShowWaitCursor();
void RestoreCursor(std::uintptr_t previous);

bool InitControlClasses(std::uint32_t classes);
bool InitOle();
// Dispatches messages until WM_QUIT.
void RunMessageLoop();
std::string ModulePath();

}  // namespace win32
