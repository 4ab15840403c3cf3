#pragma once

// Everything a backend of the dialog layer supplies, and nothing else: the
// layer's shared code (CWnd, CListBox, CDialogEx, CPaintDC, CWaitCursor,
// AfxWinMain, the modal services) is written once over these functions. A
// backend is one folder that implements them: qt/ with widgets, win32/ over
// the system's calls.
//
// Standard types only, so that a backend's sources include their toolkit's
// headers or <windows.h> beside this one. A window, a paint context and a
// menu are opaque handles whose form is the system's own (its headers
// complete the same names); what they point to is the backend's business.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_layer/dialog_template.h"
#include "dialog_layer/progress.h"
#include "dialog_layer/resources.h"

// Global, as the system's headers declare them.
struct HWND__;
struct HDC__;
struct HMENU__;

namespace zandrel {

// One entry of a menu.
struct MenuItem {
    unsigned flags = 0;  // MF_STRING (0) or MF_SEPARATOR
    unsigned id = 0;
    std::string text;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// One choice of the open-file dialog's type list.
struct FileFilter {
    std::string name;      // "All Files (*.*)"
    std::string patterns;  // "*.*", several separated by ';'
};

namespace backend {

using Window = ::HWND__*;
using PaintDc = ::HDC__*;
using Menu = ::HMENU__*;

// ---- Start-up and the run loop ----

// The toolkit, started for the application's life.
class Toolkit;
struct ToolkitEnd {
    void operator()(Toolkit* toolkit) const;
};
using ToolkitPtr = std::unique_ptr<Toolkit, ToolkitEnd>;
// `argc` and `argv` as main got them; both must outlive the toolkit.
ToolkitPtr StartToolkit(int& argc, char* argv[]);
// The path of the running program; `argv0` where the system names none better.
std::string ModulePath(const char* argv0);
// The program's arguments after its name, the toolkit's own taken out, as
// the system gives them best: UTF-8 on Windows, the bytes of `argv` elsewhere.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);
// Runs the application's loop until it is told to end.
void RunMessageLoop();
// The system's control classes (the ICC_ values); true where there is nothing to register.
bool InitControlClasses(std::uint32_t classes);
// What embedded controls of other programs and the shell's pickers need.
void InitControlContainer();

// ---- Dialogs ----

// What a dialog's window reports to the dialog object it runs for, which
// decides what each event does.
class DialogEvents {
public:
    // The window and its controls exist and are not shown yet. true: the
    // first tab stop gets the focus.
    virtual bool InitDialog(Window window) = 0;
    // A button's click, and IDOK or IDCANCEL for Enter, Esc and the close box.
    virtual void Command(unsigned id) = 0;
    // A command of the system's own window menu, where the backend has one.
    virtual void SysCommand(unsigned id, std::intptr_t param) = 0;
    // A right click on the background (labels and frames count as
    // background), where the backend has no window menu of the system's.
    virtual void ContextMenu(int screenX, int screenY) = 0;
    // The window needs painting: true when the dialog painted it, false
    // leaves the usual painting to the backend.
    virtual bool Paint() = 0;
    // The icon shown while the minimised window is dragged; null for the default.
    virtual const IconResource* QueryDragIcon() = 0;
    // The system asks the window to close from outside (WM_CLOSE): true
    // when the dialog took it, false turns it into IDCANCEL.
    virtual bool Close() = 0;
    // The session ends; the backend returns to the system once a run has stopped.
    virtual void SessionEnds() = 0;

    // Files and folders dropped on the window (see AcceptDroppedFiles): their
    // full paths, in the drop's order.
    virtual void DropFiles(std::vector<std::string> paths) = 0;
    // A key pressed in one of the dialog's list boxes, as its VK_ code: true
    // when the dialog took it, false leaves it to the list box.
    virtual bool ListKeyDown(int listId, unsigned virtualKey) = 0;

protected:
    ~DialogEvents() = default;
};

// Builds the dialog of `dialogTemplate` owned by `owner` (may be null),
// initialises it through `events` and runs it modally until it ends;
// returns the value given to EndDialog, or -1 when it cannot be built.
int RunModalDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events);
// The same dialog built, initialised and left hidden, for a run that is not
// the backend's own; null when it cannot be built. DestroyDialog ends it.
Window CreateModelessDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events);
void DestroyDialog(Window dialog);
// Hides the dialog and ends its run, if any, with `result`.
void EndDialogRun(Window dialog, int result);
// The events of a dialog built by the two calls above; null for any other window.
DialogEvents* EventsOfDialog(Window dialog);
// Gives the focus to the first enabled control with WS_TABSTOP.
void FocusFirstTabStop(Window dialog);
// Whether files and folders dragged from the system's file manager may be
// dropped on the dialog; they reach it as DialogEvents::DropFiles.
void AcceptDroppedFiles(Window dialog, bool accept);

// ---- Windows and controls ----

// False once the window has gone.
bool IsAlive(Window window);
// The caption of a window, the text of a control, whatever kind it is.
std::string WindowText(Window window);
void SetText(Window window, const std::string& text);
Window DialogItem(Window dialog, int id);
int ControlId(Window control);
// GW_CHILD, GW_HWNDNEXT, GW_OWNER; null when there is none.
Window RelatedWindow(Window window, unsigned relation);
bool IsVisible(Window window);
bool IsMinimized(Window window);
Window FocusedWindow();
// The window's or control's WS_, DS_ and control styles.
std::uint32_t WindowStyle(Window window);
void ClientSize(Window window, int& width, int& height);
// Sets the window's big or small icon; null takes it away.
void SetWindowIcon(Window window, const IconResource* icon, bool big);
// The system's own processing of a window-menu command: SC_CLOSE closes.
void DefaultSysCommand(Window window, unsigned id, std::intptr_t param);

// ---- Window menus ----

// The window's own copy of its window menu and the items it holds; with
// `revert` the system's default again, and null. A backend without window
// menus of the system's gives null and the items a window menu starts with.
Menu WindowMenu(Window window, bool revert, std::vector<MenuItem>& items);
bool AppendMenuItem(Menu menu, const MenuItem& item);
// Pops up `items` at a screen position; the command chosen, or nothing.
std::optional<unsigned> TrackPopupMenu(Window owner, const std::vector<MenuItem>& items, int screenX, int screenY);

// ---- List boxes: indices from 0, -1 (LB_ERR) for a bad index or no selection ----

int ListBoxCount(Window list);
// Inserts at `index` (-1 appends); the new item's index or -1.
int ListBoxInsert(Window list, int index, const std::string& text);
// The item's text and its length, or -1.
int ListBoxText(Window list, int index, std::string& text);
int ListBoxSelection(Window list);
// Selects the item; a bad index selects none and gives -1.
int ListBoxSelect(Window list, int index);
// The number of items left, or -1. The selection stays on its item.
int ListBoxDelete(Window list, int index);
void ListBoxClear(Window list);
// The list box keeps a share of `data` with the item until the item goes.
bool ListBoxSetOwnedData(Window list, int index, std::shared_ptr<void> data);
// The address kept with the item; null for none or a bad index.
void* ListBoxData(Window list, int index);
// Lets a list with WS_HSCROLL scroll to the end of its widest item, measured
// with the list's font; that width in pixels, 0 for an empty list.
int ListBoxFitHorizontalExtent(Window list);

// ---- Painting ----

// One paint of a window, begun when it is made and ended when it goes;
// only inside DialogEvents::Paint.
class PaintSession;
struct PaintSessionEnd {
    void operator()(PaintSession* session) const;
};
using PaintSessionPtr = std::unique_ptr<PaintSession, PaintSessionEnd>;
PaintSessionPtr BeginPaint(Window window);
PaintDc DcOf(const PaintSession& session);
// Fills the window with its background, as a minimised window's icon stands on it.
void EraseIconBackground(Window window, PaintDc dc);
// Draws the icon at the system's large-icon size, upper left corner at (x, y).
bool DrawIcon(PaintDc dc, int x, int y, const IconResource* icon);
// SM_CXICON and SM_CYICON: the large-icon size. Others 0 where the backend has no such measure.
int SystemMetric(int index);

// ---- The busy cursor ----

// Shows it; returns what RestoreCursor needs to give back the one before.
std::uintptr_t ShowWaitCursor();
void RestoreCursor(std::uintptr_t previous);

// ---- Boxes and pickers ----

// The system's message box with `text` and, when not empty, `detail` under
// it; MB_ `type` gives buttons and icon. The button pressed.
int ShowMessageBox(Window owner, const std::string& text, const std::string& detail, const std::string& caption,
                   unsigned type);
// The folder picker opened on `initialSelection` (none when empty): the
// chosen folder's path, or nothing when cancelled.
std::optional<std::string> PickFolder(Window owner, const std::string& title, bool fileSystemOnly,
                                      const std::string& initialSelection);
// The open-file dialog with the caller's OFN_ `flags`: the chosen files as
// full paths, in the dialog's order, or nothing when cancelled. Every chosen
// file comes back, whatever `bufferSize`, the caller's buffer in bytes. It
// opens in the folder `fileName` names, or in the folder of the file it
// names, that file proposed; where it can, when `fileName` is empty.
std::optional<std::vector<std::string>> PickOpenFiles(Window owner, const std::vector<FileFilter>& filters,
                                                      bool allowMultiSelect, std::uint32_t flags,
                                                      std::uint32_t bufferSize, const std::string& fileName);
// The save-file dialog, opened on `fileName` (none when empty): the full path
// chosen, `defaultExtension` (without its dot) added to a name typed without
// one; an existing file is chosen only once the operator agreed to replace it.
// Nothing when cancelled.
std::optional<std::string> PickSaveFile(Window owner, const std::vector<FileFilter>& filters,
                                        const std::string& defaultExtension, const std::string& fileName);

// ---- The progress window ----

// Runs `work` on a thread of its own until it ends. Meanwhile `owner` keeps
// painting but takes no input; once the work has lasted
// kProgressWindowDelayMs, a modal window owned by it shows `progress`, and
// its button asks for a stop.
void RunWithProgressWindow(Window owner, const ProgressRequest& request, SharedProgress& progress,
                           const std::function<void()>& work);
// Asks the work of RunWithProgressWindow to stop as its button does.
void StopRun(SharedProgress& progress);

// ---- End requests from the system ----

// Starts watching for the system's requests to end that do not reach a
// window by themselves (signals, a console's events); `request` runs on the
// dialogs' thread for each. False when nothing could be watched.
bool WatchEndRequests(std::function<void()> request);
void UnwatchEndRequests();
// Closes the windows that stand modal over the main window, innermost
// first, as their close boxes would: boxes, pickers, other dialogs, menus.
void CloseWindowsOver(Window mainWindow);
// A request was carried out: whoever waits for it may go on.
void EndRequestCarriedOut();

}  // namespace backend

}  // namespace zandrel
