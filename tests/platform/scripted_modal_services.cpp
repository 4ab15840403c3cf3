/*
 * Answers modal requests in a test without waiting for a person: each request is recorded, and
 * pickers and menus take their answers from queues the test fills beforehand. A dialog does get a
 * real window, on which the next queued script acts, while a message box is recorded and answered
 * with IDOK. A picker or menu that finds its queue empty fails the test and returns no choice. The
 * object is registered from construction to destruction, so it has to outlive the code under test.
 */
#include "scripted_modal_services.h"

#include <gtest/gtest.h>

#include "platform/dialog_window.h"
#include "platform/wnd.h"
#include "test_backend.h"

ScriptedModalServices::ScriptedModalServices() { AfxSetModalServices(this); }

// Registers null, not the object that was there before, so two of these must not be nested.
ScriptedModalServices::~ScriptedModalServices() { AfxSetModalServices(nullptr); }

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
    // Recorded before the script runs, so a script can find its own dialog here, and a dialog it
    // opens comes later in the list.
    dialogsRun.push_back(run);

    if (!test_backend::ShowDialog(dialog)) {
        ADD_FAILURE() << "dialog window \"" << run.caption << "\" not active";
    }
    if (!dialogScripts.empty()) {
        // Taken off the queue before the call, since the script may open another dialog, which
        // then needs the next entry.
        DialogScript script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        script(dialog);
    }
    // Still visible means that no script ended the dialog; it is hidden and counts as cancelled.
    if (IsWindowVisible(dialog)) {
        test_backend::HideDialog(dialog);
        return IDCANCEL;
    }
    return test_backend::DialogResult(dialog);
}

int ScriptedModalServices::ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
    messageBoxes.push_back(MessageBoxShown{owner, request, test_backend::BusyCursorShown()});
    return IDOK;
}

std::optional<std::string> ScriptedModalServices::PickFolder(HWND owner, const FolderPickerRequest& request) {
    folderRequests.push_back(FolderRequest{owner, request});
    if (folderAnswers.empty()) {
        ADD_FAILURE() << "folder picker opened without a scripted answer";
        return std::nullopt;
    }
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

std::vector<std::string> ScriptedModalServices::MessageTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxShown& shown : messageBoxes) {
        texts.push_back(shown.request.text);
    }
    return texts;
}
