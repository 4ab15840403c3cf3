/*
 * Gives the dialog layer one place to ask for whatever waits on the operator: dialogs, boxes,
 * pickers, menus and progress runs. Callers go through AfxGetModalServices, which answers with the
 * installed object or, when there is none, with the services over the backend.
 */
#include "dialog_layer/modal_services.h"

#include "dialog_layer/box_text.h"
#include "dialog_layer/dialog_window.h"
#include "dialog_layer/end_request.h"

namespace zandrel {

namespace {

// Not owned: the installed object must outlive its use here.
ModalServices* g_installed = nullptr;

// The services over the backend: each call one call of the backend's.
class BackendServices final : public ModalServices {
public:
    int RunDialog(DialogWindow& dialog) override { return dialog.RunModal(); }

    int ShowMessageBox(HWND owner, const MessageBoxRequest& request) override {
        // An empty detail skips the wrapping and reaches the backend empty.
        const std::string detail = request.detail.empty() ? std::string() : WrappedForBox(request.detail);
        return backend::ShowMessageBox(owner, WrappedForBox(request.text), detail, request.caption, request.type);
    }

    std::optional<std::string> PickFolder(HWND owner, const FolderPickerRequest& request) override {
        return backend::PickFolder(owner, request.title, request.fileSystemOnly, request.initialSelection);
    }

    std::optional<std::vector<std::string>> PickOpenFiles(HWND owner, const OpenFileRequest& request) override {
        return backend::PickOpenFiles(owner, request.filters, request.allowMultiSelect, request.flags,
                                      request.bufferSize, request.fileName);
    }

    std::optional<std::string> PickSaveFile(HWND owner, const SaveFileRequest& request) override {
        return backend::PickSaveFile(owner, request.filters, request.defaultExtension, request.fileName);
    }

    std::optional<UINT> TrackMenu(HWND owner, const std::vector<MenuItem>& items, POINT screenPosition) override {
        return backend::TrackPopupMenu(owner, items, screenPosition.x, screenPosition.y);
    }

    void RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) override {
        // Declared before the scope below, so it is destroyed after it: the scope's stop function
        // refers to `progress`, and may run as early as the scope's constructor when an end
        // request is already pending.
        SharedProgress progress;
        // Ends after the run: the application closes after an end request
        // only once the window and the work are gone.
        const EndRequestRunScope endRequests([&progress] { backend::StopRun(progress); });
        backend::RunWithProgressWindow(owner, request, progress, [&] { work(progress); });
    }
};

}  // namespace

ModalServices& AfxGetModalServices() {
    return g_installed != nullptr ? *g_installed : BackendModalServices();
}

void AfxSetModalServices(ModalServices* services) {
    // Null brings the backend's services back.
    g_installed = services;
}

ModalServices& BackendModalServices() {
    // Built at the first call and kept, so the reference stays good across later installs.
    static BackendServices services;
    return services;
}

}  // namespace zandrel
