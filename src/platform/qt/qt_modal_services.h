/*
 * Declares the Qt implementation of the modal services, which BackendModalServices returns.
 */
#pragma once

#include "platform/modal_services.h"

// The modal services over Qt's own dialogs, boxes and menus.
class QtModalServices final : public ModalServices {
public:
    // Initialises the dialog if that has not happened yet, then blocks until it ends and returns
    // its result.
    int RunDialog(DialogWindow& dialog) override;
    int ShowMessageBox(HWND owner, const MessageBoxRequest& request) override;
    std::optional<std::string> PickFolder(HWND owner, const FolderPickerRequest& request) override;
    std::optional<std::vector<std::string>> PickOpenFiles(HWND owner, const OpenFileRequest& request) override;
    // Empty when the menu is dismissed without a choice.
    std::optional<UINT> TrackMenu(HWND owner, const std::vector<MenuItem>& items, POINT screenPosition) override;
    // In qt_progress.cpp.
    void RunWithProgress(HWND owner, const ProgressRequest& request, const ProgressWork& work) override;
};
