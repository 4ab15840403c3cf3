#include <algorithm>

#include "platform/box_text.h"
#include "platform/end_request.h"
#include "platform/modal_services.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_dialog_window.h"

namespace {

// The modal services over the system's own dialog run, message box, shell
// folder picker, open-file dialog and popup menu.
class Win32ModalServices final : public ModalServices {
public:
    int RunDialog(DialogWindow& dialog) override { return dialog.RunModal(); }

    int ShowMessageBox(HWND owner, const MessageBoxRequest& request) override {
        // The system's box has one text: the reason goes under it after a blank line.
        std::string text = WrappedForBox(request.text);
        if (!request.detail.empty()) text += "\n\n" + WrappedForBox(request.detail);
        return win32::ShowMessageBox(owner, text, request.caption, request.type);
    }

    std::optional<std::string> PickFolder(HWND owner, const FolderPickerRequest& request) override {
        return win32::BrowseForFolder(owner, request.title, request.fileSystemOnly, request.initialSelection);
    }

    std::optional<std::vector<std::string>> PickOpenFiles(HWND owner, const OpenFileRequest& request) override {
        std::vector<win32::FileFilterEntry> filters;
        for (const FileFilter& filter : request.filters) {
            filters.push_back(win32::FileFilterEntry{filter.name, filter.patterns});
        }
        // A caller without a buffer of its own still gets one path's room.
        const DWORD bufferSize = std::max<DWORD>(request.bufferSize, MAX_PATH);
        return win32::OpenFiles(owner, filters, request.flags, bufferSize);
    }

    std::optional<UINT> TrackMenu(HWND owner, const std::vector<MenuItem>& items, POINT screenPosition) override {
        std::vector<win32::MenuEntry> entries;
        for (const MenuItem& item : items) {
            entries.push_back(win32::MenuEntry{item.flags, item.id, item.text});
        }
        return win32::TrackPopup(owner, entries, screenPosition.x, screenPosition.y);
    }

    void RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) override {
        SharedProgress progress;
        // Ends after the run: the application closes after an end request only once the window and the work are gone.
        const EndRequestRunScope endRequests([&progress] { win32::StopRun(progress); });
        win32::RunWithProgressWindow(owner, request, progress, [&] { work(progress); });
    }
};

}  // namespace

ModalServices& BackendModalServices() {
    static Win32ModalServices services;
    return services;
}
