#include "scripted_modal_services.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include "platform/qt/qt_dialog_window.h"
#include "platform/qt/qt_widgets.h"

ScriptedModalServices::ScriptedModalServices() { AfxSetModalServices(this); }

ScriptedModalServices::~ScriptedModalServices() { AfxSetModalServices(nullptr); }

int ScriptedModalServices::RunDialog(DialogWindow& window) {
    QDialog& dialog = window;
    DialogRun run;
    run.caption = dialog.windowTitle().toStdString();
    run.owner = HandleOf(dialog.parentWidget());
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        run.texts.push_back(WidgetText(child).toStdString());
    }
    dialogsRun.push_back(run);

    dialog.setResult(0);
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) {
        QTest::qFail("dialog window not active", __FILE__, __LINE__);
    }
    if (!dialogScripts.empty()) {
        DialogScript script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        script(dialog);
    }
    if (dialog.isVisible()) {
        dialog.hide();
        return IDCANCEL;
    }
    return dialog.result();
}

int ScriptedModalServices::ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
    messageBoxes.push_back(MessageBoxShown{owner, request, QApplication::overrideCursor() != nullptr});
    return IDOK;
}

std::optional<std::string> ScriptedModalServices::PickFolder(HWND owner, const FolderPickerRequest& request) {
    folderRequests.push_back(FolderRequest{owner, request});
    if (folderAnswers.empty()) {
        QTest::qFail("folder picker opened without a scripted answer", __FILE__, __LINE__);
        return std::nullopt;
    }
    std::optional<std::string> answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

std::optional<std::vector<std::string>> ScriptedModalServices::PickOpenFiles(HWND,
                                                                            const OpenFileRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        QTest::qFail("file dialog opened without a scripted answer", __FILE__, __LINE__);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<UINT> ScriptedModalServices::TrackMenu(HWND, const std::vector<MenuItem>& items, POINT) {
    menusShown.push_back(items);
    if (menuAnswers.empty()) {
        QTest::qFail("menu opened without a scripted answer", __FILE__, __LINE__);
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
