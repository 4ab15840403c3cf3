#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog_layer/backend.h"
#include "dialog_layer/progress.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

class DialogWindow;

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    std::string detail;  // secondary text under the main one; may be empty
    UINT type = MB_OK;   // buttons and icon
};

struct FolderPickerRequest {
    std::string title;  // instruction shown above the folder tree
    bool fileSystemOnly = false;
    std::string initialSelection;  // folder to open on; empty for none
};

struct OpenFileRequest {
    std::vector<FileFilter> filters;
    bool allowMultiSelect = false;
    DWORD flags = 0;       // the OFN_ flags the caller gave
    DWORD bufferSize = 0;  // the caller's result buffer, in bytes
    std::string fileName;  // the file or folder to open on; empty for none
};

struct SaveFileRequest {
    std::vector<FileFilter> filters;
    std::string defaultExtension;  // added to a name typed without one; no dot
    std::string fileName;          // the file to propose; empty for none
};

// Every modal interaction of the dialogs with the operator goes through this
// one interface: the application uses the backend's implementation, tests
// answer the same calls from a script. Owners are window handles, null for
// none.
class ModalServices {
public:
    virtual ~ModalServices() = default;

    // Shows the dialog window and waits until it ends; returns its result.
    virtual int RunDialog(DialogWindow& dialog) = 0;

    // Returns the identifier of the button that closed the box.
    virtual int ShowMessageBox(HWND owner, const MessageBoxRequest& request) = 0;

    // The chosen folder, or nothing when the picker was cancelled.
    virtual std::optional<std::string> PickFolder(HWND owner, const FolderPickerRequest& request) = 0;

    // The chosen files as full paths, in the order the dialog reports them,
    // or nothing when it was cancelled.
    virtual std::optional<std::vector<std::string>> PickOpenFiles(HWND owner, const OpenFileRequest& request) = 0;

    // The path to save to, the operator having agreed to replace a file
    // there, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> PickSaveFile(HWND owner, const SaveFileRequest& request) = 0;

    // Pops up the menu at a screen position; the chosen command, or nothing.
    virtual std::optional<UINT> TrackMenu(HWND owner, const std::vector<MenuItem>& items, POINT screenPosition) = 0;

    // Runs `work` on a thread of its own and returns once it has ended.
    // Meanwhile the owner keeps painting but takes no input; once the work
    // has lasted kProgressWindowDelayMs, a modal window owned by `owner`
    // shows how far it has come, what it is busy with and a button that asks
    // it to stop. The work decides what a stop means and ends itself.
    virtual void RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) = 0;
};

// The services the dialogs use. Without a call to AfxSetModalServices these
// are the backend's own; the caller keeps ownership of what it installs.
ModalServices& AfxGetModalServices();
void AfxSetModalServices(ModalServices* services);

// The services over the backend's own dialog run, boxes, pickers, menus
// and progress window.
ModalServices& BackendModalServices();

}  // namespace zandrel
