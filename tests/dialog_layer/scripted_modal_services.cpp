/*
 * Stands in for the modal services during a test: requests are recorded, and answers come from
 * queues the test fills beforehand. Dialogs are really built and shown, then handed to a script,
 * while pickers and menus just take the front answer. Work under progress runs on another thread
 * through a report that records, forwards to the window behind it, and then may block at a gate.
 * The queues are used in order, so a test fills them in the order its calls will come.
 */
#include "scripted_modal_services.h"

#include <gtest/gtest.h>

#include <thread>

#include "dialog_layer/dialog_window.h"
#include "dialog_layer/wnd.h"
#include "test_backend.h"

namespace zandrel {

namespace {

// Records what the work reports and passes it on; asks for a stop as the
// script says, as well as when the window behind it does; holds the work at
// the script's gate once the window can show where it stands.
class RecordingReport final : public ProgressReport {
public:
    // Must be constructed on the thread that runs the work, since the thread id is compared with
    // the caller's here.
    RecordingReport(ProgressReport& shown, ScriptedModalServices::ProgressRun& run,
                    const ScriptedModalServices::ProgressScript& script, std::thread::id caller)
        : shown_(shown), run_(run), stopAfter_(script.stopAfter), gate_(script.gate.get()) {
        run_.ranOnWorkThread = std::this_thread::get_id() != caller;
    }

    void SetTotal(std::uint64_t total) override {
        run_.totals.push_back(total);
        shown_.SetTotal(total);
        if (gate_ != nullptr) gate_->SetTotal(total);
    }
    void SetDone(std::uint64_t done) override {
        run_.done.push_back(done);
        shown_.SetDone(done);
        // The gate comes last because it may block. By then the amount is recorded and passed to
        // the window, so a test that finds the work held can look at both.
        if (gate_ != nullptr) gate_->Reached(done);
    }
    void SetItem(const std::string& item) override {
        run_.items.push_back(item);
        shown_.SetItem(item);
    }
    bool StopRequested() const override {
        const bool stop =
            shown_.StopRequested() || (stopAfter_ && !run_.done.empty() && run_.done.back() >= *stopAfter_);
        // Once true it stays true, even if a later question is answered with no.
        run_.stopAnswered = run_.stopAnswered || stop;
        return stop;
    }

private:
    ProgressReport& shown_;
    ScriptedModalServices::ProgressRun& run_;
    std::optional<std::uint64_t> stopAfter_;
    // Not owned: the script in RunWithProgress holds the gate until the work has ended.
    ProgressGate* gate_;
};

// Tells the gate that the work returned, however it returned.
class WorkEndedNotice {
public:
    explicit WorkEndedNotice(ProgressGate* gate) : gate_(gate) {}
    // A destructor also runs when the work throws or returns early. Without the notice, a test in
    // WaitHeld would go on waiting for a point that is never reached.
    ~WorkEndedNotice() {
        if (gate_ != nullptr) gate_->WorkEnded();
    }
    WorkEndedNotice(const WorkEndedNotice&) = delete;
    WorkEndedNotice& operator=(const WorkEndedNotice&) = delete;

private:
    ProgressGate* gate_;
};

}  // namespace

ScriptedModalServices::ScriptedModalServices() {
    AfxSetModalServices(this);
}

ScriptedModalServices::~ScriptedModalServices() {
    // Clears the services rather than restoring earlier ones, so one instance at a time should be
    // alive.
    AfxSetModalServices(nullptr);
}

int ScriptedModalServices::RunDialog(DialogWindow& window) {
    if (!BuildDialogWindow(window)) {
        ADD_FAILURE() << "dialog window not built";
        return -1;
    }
    const HWND dialog = DialogWindowHandle(window);
    DialogRun run;
    run.caption = WindowText(dialog);
    run.owner = GetWindow(dialog, GW_OWNER);
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        run.texts.push_back(WindowText(control));
    }
    // Recorded before the script runs, so the script can find its own run here, and a dialog
    // opened from within it comes after it. The texts are those the dialog started with.
    dialogsRun.push_back(run);

    if (!test_backend::ShowDialog(dialog)) {
        ADD_FAILURE() << "dialog window \"" << run.caption << "\" not active";
    }
    if (!dialogScripts.empty()) {
        // Taken off the queue before it is called, because the script may open another dialog,
        // whose RunDialog then takes the next one.
        DialogScript script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        script(dialog);
    }
    // A script that ended the dialog has hidden it. If it is still visible, because the script
    // left it open or none was queued, it counts as cancelled.
    if (IsWindowVisible(dialog)) {
        test_backend::HideDialog(dialog);
        return IDCANCEL;
    }
    return test_backend::DialogResult(dialog);
}

int ScriptedModalServices::ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
    messageBoxes.push_back(MessageBoxShown{owner, request, test_backend::BusyCursorShown()});
    // The answer is IDOK whichever buttons the request asks for.
    return IDOK;
}

std::optional<std::string> ScriptedModalServices::PickFolder(HWND owner, const FolderPickerRequest& request) {
    folderRequests.push_back(FolderRequest{owner, request});
    if (folderAnswers.empty()) {
        ADD_FAILURE() << "folder picker opened without a scripted answer";
        return std::nullopt;
    }
    // A queued nullopt is a scripted cancel and passes quietly; only an empty queue fails the
    // test. The other pickers and the menu follow the same rule.
    std::optional<std::string> answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

std::optional<std::vector<std::string>> ScriptedModalServices::PickOpenFiles(HWND, const OpenFileRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "file dialog opened without a scripted answer";
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedModalServices::PickSaveFile(HWND, const SaveFileRequest& request) {
    saveFileRequests.push_back(request);
    if (saveFileAnswers.empty()) {
        ADD_FAILURE() << "save-file dialog opened without a scripted answer";
        return std::nullopt;
    }
    std::optional<std::string> answer = saveFileAnswers.front();
    saveFileAnswers.pop_front();
    return answer;
}

std::optional<UINT> ScriptedModalServices::TrackMenu(HWND, const std::vector<MenuItem>& items, POINT) {
    menusShown.push_back(items);
    if (menuAnswers.empty()) {
        ADD_FAILURE() << "menu opened without a scripted answer";
        return std::nullopt;
    }
    std::optional<UINT> answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
}

void ScriptedModalServices::RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) {
    ProgressScript script;
    if (!progressScripts.empty()) {
        script = progressScripts.front();
        progressScripts.pop_front();
    }
    // The reference points into the vector, so the work must not start another run under progress:
    // adding an entry could move this one.
    ProgressRun& run = progressRuns.emplace_back();
    run.owner = owner;
    run.request = request;
    run.busyCursor = test_backend::BusyCursorShown();
    const std::thread::id caller = std::this_thread::get_id();
    auto recorded = [&](ProgressReport& shown) {
        // Declared before the report and so destroyed after it: the gate hears of the end once the
        // report is gone.
        const WorkEndedNotice ended(script.gate.get());
        RecordingReport report(shown, run, script, caller);
        work(report);
    };
    if (progressBackend != nullptr) {
        // The backend supplies its own report as `shown`, so its window follows the work while the
        // run is still recorded.
        progressBackend->RunWithProgress(owner, request, recorded);
        return;
    }
    SharedProgress progress;
    std::thread worker([&] { recorded(progress); });
    // The caller is blocked until the work ends, so a gate used without a backend must be released
    // or opened from another thread.
    worker.join();
}

std::vector<std::string> ScriptedModalServices::MessageTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxShown& shown : messageBoxes) {
        texts.push_back(shown.request.text);
    }
    return texts;
}

}  // namespace zandrel
