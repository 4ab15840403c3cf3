#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_layer/modal_services.h"
#include "progress_gate.h"

namespace zandrel {

// Modal services that answer from a script and record what they were asked.
// Nothing blocks but a progress gate the test sets: a dialog run calls the
// next queued dialog script with the shown window, and every picker takes its
// next queued answer. A call with nothing queued fails the running test.
class ScriptedModalServices final : public ModalServices {
public:
    // Installs itself for its lifetime.
    ScriptedModalServices();
    ~ScriptedModalServices() override;

    struct DialogRun {
        std::string caption;
        HWND owner = nullptr;
        std::vector<std::string> texts;  // texts of the controls, in creation order
    };
    struct FolderRequest {
        HWND owner = nullptr;
        FolderPickerRequest request;
    };
    struct MessageBoxShown {
        HWND owner = nullptr;
        MessageBoxRequest request;
        bool busyCursor = false;  // an override cursor was set while it was shown
    };

    // How a run under the progress window goes. Without a script the work runs to its end.
    struct ProgressScript {
        // The operator presses the stop button once this many bytes are reported done.
        std::optional<std::uint64_t> stopAfter;
        // Holds the work at the gate's points, after the report reached the
        // window behind these services; told when the work ends.
        std::shared_ptr<ProgressGate> gate;
    };
    // What one run under the progress window was asked and reported, in order.
    struct ProgressRun {
        HWND owner = nullptr;
        ProgressRequest request;
        bool busyCursor = false;  // an override cursor was set when it started
        std::vector<std::uint64_t> totals;
        std::vector<std::uint64_t> done;
        std::vector<std::string> items;
        bool stopAnswered = false;    // the work was told to stop
        bool ranOnWorkThread = true;  // never on the caller's thread
    };

    // Runs with the dialog window shown; ending the dialog is up to it. A
    // dialog still open afterwards ends with IDCANCEL.
    using DialogScript = std::function<void(HWND window)>;

    std::deque<DialogScript> dialogScripts;
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<std::vector<std::string>>> fileAnswers;
    std::deque<std::optional<std::string>> saveFileAnswers;
    std::deque<std::optional<UINT>> menuAnswers;
    std::deque<ProgressScript> progressScripts;
    // When set, these services run work under their own progress window;
    // the report is recorded all the same.
    ModalServices* progressBackend = nullptr;

    std::vector<DialogRun> dialogsRun;
    std::vector<MessageBoxShown> messageBoxes;
    std::vector<FolderRequest> folderRequests;
    std::vector<OpenFileRequest> fileRequests;
    std::vector<SaveFileRequest> saveFileRequests;
    std::vector<std::vector<MenuItem>> menusShown;
    std::vector<ProgressRun> progressRuns;

    int RunDialog(DialogWindow& window) override;
    int ShowMessageBox(HWND owner, const MessageBoxRequest& request) override;
    std::optional<std::string> PickFolder(HWND owner, const FolderPickerRequest& request) override;
    std::optional<std::vector<std::string>> PickOpenFiles(HWND owner, const OpenFileRequest& request) override;
    std::optional<std::string> PickSaveFile(HWND owner, const SaveFileRequest& request) override;
    std::optional<UINT> TrackMenu(HWND owner, const std::vector<MenuItem>& items, POINT screenPosition) override;
    void RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) override;

    // The texts of the message boxes shown, in order.
    std::vector<std::string> MessageTexts() const;
};

}  // namespace zandrel
