/*
 * Operates the system's file and folder pickers from inside their own message loops, because the
 * call that shows a picker blocks until it closes. Each public function puts its actions into a
 * step closure and passes it with the blocking `show` to Run, which starts a thread timer; on its
 * ticks, Tick finds the dialog and calls the step until it reports its last action. Steps name in
 * `failure` what they are waiting for and clear it on success, so a run that gets stuck tells
 * where. One global points to the current watch, so runs must not overlap, and `show` must run its
 * picker on the calling thread.
 */
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <string>

#include "native_pickers.h"

namespace zandrel {

namespace native_pickers {
namespace {

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// GetClassNameW returns the number of characters copied, 0 on failure, so a window already gone
// gives an empty name that matches no class.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

std::wstring TextOf(HWND window) {
    // One more than the length, for the terminator that GetWindowTextW writes. The length may be
    // reported too high, so the text is then cut to what was really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The first descendant of `parent` of class `className`.
HWND Descendant(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found;
    } search{className, nullptr};
    // Visits nested children too, not just direct ones. The callback captures nothing, as the API
    // needs a plain function; the search travels in the LPARAM.
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            if (ClassOf(window) != search->className) return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Keeps the order of enumeration, which the save dialog's step relies on when it takes the last
// text. Static controls without text, such as icons, are left out.
std::vector<std::string> Labels(HWND dialog) {
    std::vector<std::string> labels;
    EnumChildWindows(
        dialog,
        [](HWND window, LPARAM data) -> BOOL {
            if (ClassOf(window) == L"Static" && GetWindowTextLengthW(window) > 0) {
                reinterpret_cast<std::vector<std::string>*>(data)->push_back(Narrow(TextOf(window)));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&labels));
    return labels;
}

// The visible dialog of this thread that has a descendant of `className`.
HWND ShownDialog(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found;
    } search{className, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            // "#32770" is the system's class for dialogs. The marker tells the picker from other
            // dialogs of this thread, such as a message box it opened.
            if (!IsWindowVisible(window) || ClassOf(window) != L"#32770" ||
                Descendant(window, search->className) == nullptr) {
                return TRUE;
            }
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// One picker run, advanced by a thread timer that the picker's own
// message loop dispatches. Each step waits for what the one before it
// brought about; a run that stops advancing gives up and cancels.
struct Watch {
    std::function<bool(HWND dialog)> step;  // true once the picker's last step is taken
    const wchar_t* marker;                  // a class only this picker's dialog holds
    PickerSeen seen;
    ULONGLONG deadline = 0;
    bool done = false;
};

// A timer callback takes no data of its own, so Tick finds its watch here. Null outside a run.
Watch* g_watch = nullptr;
constexpr UINT kTickMs = 50;
// Only a bound on a picker that stops advancing, so that it fails instead of hanging.
constexpr ULONGLONG kGiveUpMs = 60 * 1000;

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    Watch* watch = g_watch;
    // The timer ends here, on the first tick after the run is finished.
    if (watch == nullptr || watch->done) {
        KillTimer(nullptr, timer);
        return;
    }
    const HWND dialog = ShownDialog(watch->marker);
    // The text keeps what the step was waiting for: "the dialog never showed a folder" becomes
    // "the dialog never showed a folder (given up after 60 s)". The cancel is posted, so that the
    // picker closes from its own loop after this callback.
    if (GetTickCount64() > watch->deadline) {
        watch->seen.failure += " (given up after " + std::to_string(kGiveUpMs / 1000) + " s)";
        watch->done = true;
        if (dialog != nullptr) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (dialog == nullptr) return;
    // Read before the first step runs, while the dialog is still as it opened, and kept from then
    // on.
    if (watch->seen.labels.empty()) watch->seen.labels = Labels(dialog);
    watch->done = watch->step(dialog);
}

// The timer must be set before `show`, which returns only when the picker has closed. `watch` and
// what its step captures by reference belong to the caller and stay valid for that long; the
// global is cleared before they go.
PickerSeen Run(const std::function<void()>& show, Watch& watch) {
    g_watch = &watch;
    watch.deadline = GetTickCount64() + kGiveUpMs;
    SetTimer(nullptr, 0, kTickMs, Tick);
    show();
    g_watch = nullptr;
    // The picker closed while the step still had work to do; the step's own text is kept behind
    // this one.
    if (!watch.done) watch.seen.failure = "the picker ended before it was driven to OK; " + watch.seen.failure;
    return watch.seen;
}

// The file name box is a combo box in some dialogs and a plain edit in others; the combo box is
// tried first. Null when the dialog has neither.
HWND FileNameBox(HWND dialog) {
    const HWND combo = GetDlgItem(dialog, cmb13);
    return combo != nullptr ? combo : GetDlgItem(dialog, edt1);
}

// Sent, so it returns only once the dialog has handled the click; a caller that expects a question
// box must post the click instead.
void ClickOk(HWND dialog) {
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

}  // namespace

PickerSeen WhileOpenFileDialogShown(const std::function<void()>& show, const std::string& folder,
                                    const std::vector<std::string>& names, FileChoice choice) {
    std::wstring typed;
    // Two names a.bin and b.bin become "a.bin" "b.bin" with a space after each; the quotes keep
    // names with spaces whole.
    for (const std::string& name : names) typed += L"\"" + Wide(name) + L"\" ";
    // The step takes one stage per tick and returns in between, so that the dialog's loop can open
    // the folder and fill its list.
    enum class Stage { OpenFolder, Choose, Confirm } stage = Stage::OpenFolder;
    Watch watch;
    watch.marker = L"SysListView32";
    watch.step = [&](HWND dialog) {
        const HWND list = Descendant(dialog, L"SysListView32");
        switch (stage) {
            case Stage::OpenFolder:
                // A folder typed into the file name box and confirmed is opened, not chosen.
                SetWindowTextW(FileNameBox(dialog), Wide(folder).c_str());
                ClickOk(dialog);
                stage = Stage::Choose;
                watch.seen.failure = "the folder did not show its " + std::to_string(names.size()) + " files";
                return false;
            case Stage::Choose: {
                wchar_t shown[MAX_PATH] = {};
                SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown));
                // The folder alone does not show that the list is filled, so the item count must
                // match as well. The folder must therefore hold exactly the files in `names`.
                // Paths are compared without regard to case.
                if (CompareStringOrdinal(shown, -1, Wide(folder).c_str(), -1, TRUE) != CSTR_EQUAL || list == nullptr ||
                    SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(names.size())) {
                    return false;
                }
                if (choice == FileChoice::SelectAll) {
                    LVITEMW selected{};
                    selected.stateMask = LVIS_SELECTED;
                    selected.state = LVIS_SELECTED;
                    // Index -1 applies the state to all items; stateMask limits the change to the
                    // selected bit.
                    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&selected));
                } else {
                    SetWindowTextW(FileNameBox(dialog), typed.c_str());
                }
                stage = Stage::Confirm;
                watch.seen.failure = "the file name box stayed empty";
                return false;
            }
            case Stage::Confirm:
                // The selection fills the file name box with the names.
                if (GetWindowTextLengthW(FileNameBox(dialog)) == 0) return false;
                watch.seen.failure.clear();
                ClickOk(dialog);
                return true;
        }
        return true;
    };
    return Run(show, watch);
}

// Types the path and confirms it until the answers are used up. With {false, true}: path and OK,
// "No", path and OK again, "Yes", done, with two questions noted. Without answers the run is done
// after the first OK.
PickerSeen WhileSaveFileDialogShown(const std::function<void()>& show, const std::string& path,
                                    const std::vector<bool>& replaceAnswers) {
    std::size_t answered = 0;
    bool typed = false;
    Watch watch;
    watch.marker = L"SysListView32";
    watch.seen.failure = "the file name box never took the path";
    watch.step = [&](HWND dialog) {
        if (!typed) {
            const HWND box = FileNameBox(dialog);
            if (box == nullptr) return false;
            SetWindowTextW(box, Wide(path).c_str());
            typed = true;
            // Posted: the dialog may answer with a box of its own, whose
            // loop must not run inside this step.
            PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            if (answered == replaceAnswers.size()) {
                watch.seen.failure.clear();
                return true;
            }
            watch.seen.failure = "the dialog did not ask before replacing the file";
            return false;
        }
        // The question whether to replace the file: a box the dialog owns.
        HWND question = nullptr;
        // Walks the top-level windows and goes by owner, since a question box lacks the list that
        // ShownDialog looks for.
        for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window != nullptr;
             window = GetWindow(window, GW_HWNDNEXT)) {
            if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == dialog && ClassOf(window) == L"#32770") {
                question = window;
                break;
            }
        }
        if (question == nullptr) return false;
        const std::vector<std::string> texts = Labels(question);
        // The last text is taken as the question. An empty string stands in when there is none, so
        // that `questions` has one entry for each answer given.
        watch.seen.questions.push_back(texts.empty() ? std::string() : texts.back());
        PostMessageW(question, WM_COMMAND, replaceAnswers[answered++] ? IDYES : IDNO, 0);
        typed = false;  // after "No" the name is typed again; after "Yes" the dialog ends
        // A final "Yes" ends the dialog, so the run is done here. After a final "No" the path is
        // typed once more, and the branch above finishes. back() has an element, because a
        // question is awaited only while answers remain.
        if (answered == replaceAnswers.size() && replaceAnswers.back()) {
            watch.seen.failure.clear();
            return true;
        }
        return false;
    };
    return Run(show, watch);
}

PickerSeen WhileFolderPickerShown(const std::function<void()>& show, const std::string& folder) {
    const std::wstring path = Wide(folder);
    // The tree shows only a folder's own name, so the last part of the path is compared:
    // C:\work\abc gives abc. Without a backslash, npos + 1 is 0 and the whole text is kept.
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    bool looked = false;
    Watch watch;
    watch.marker = L"SysTreeView32";
    watch.seen.failure = "the folder " + folder + " was never selected";
    watch.step = [&](HWND dialog) {
        const HWND tree = Descendant(dialog, L"SysTreeView32");
        // The caret item is the tree's selected one; null while nothing is selected.
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        wchar_t text[MAX_PATH] = {};
        TVITEMW shown{};
        shown.mask = TVIF_TEXT;
        shown.hItem = item;
        shown.pszText = text;
        shown.cchTextMax = MAX_PATH;
        const bool selected =
            item != nullptr && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&shown)) && name == text;
        // The first step only notes whether the picker opened on the folder, before its own
        // request can change that. OK is clicked on a later tick, once the selection shows. TRUE
        // says that the last argument is a path, not an item ID list.
        if (!looked) {
            looked = true;
            watch.seen.preselected = selected;
            // Wine now and then fails to apply a selection asked for while
            // the picker starts, and applies the same request later.
            if (!selected) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
            return false;
        }
        if (!selected) return false;
        watch.seen.failure.clear();
        ClickOk(dialog);
        return true;
    };
    return Run(show, watch);
}

PickerSeen WhileOpenFileDialogStarts(const std::function<void()>& show) {
    Watch watch;
    watch.marker = L"SysListView32";
    watch.seen.failure = "the dialog never showed a folder";
    watch.step = [&](HWND dialog) {
        wchar_t shown[MAX_PATH] = {};
        // The message returns the path's length; zero or less means that no folder is shown yet,
        // and the next tick asks again.
        if (SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown)) <= 0) return false;
        watch.seen.folderShown = Narrow(shown);
        watch.seen.nameShown = Narrow(TextOf(FileNameBox(dialog)));
        watch.seen.failure.clear();
        // Posted, so the folder and name are stored and the step has returned before the dialog
        // closes. Cancelling is this run's intended end, hence true.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    };
    return Run(show, watch);
}

}  // namespace native_pickers

}  // namespace zandrel
