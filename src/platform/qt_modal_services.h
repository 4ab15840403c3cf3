/*
 * Declares the Qt side of the ModalServices interface, through which dialogs, message boxes,
 * pickers and menus are run. Folder, file and menu choices come back as std::optional, which keeps
 * "nothing chosen" distinct from an empty string, an empty list or command 0.
 */
#pragma once

#include "platform/modal_services.h"

// The modal services over Qt's own dialogs, boxes and menus.
class QtModalServices final : public ModalServices {
public:
    int RunDialog(QDialog& dialog) override;
    int ShowMessageBox(QWidget* owner, const MessageBoxRequest& request) override;
    std::optional<std::string> PickFolder(QWidget* owner, const FolderPickerRequest& request) override;
    std::optional<std::vector<std::string>> PickOpenFiles(QWidget* owner,
                                                          const OpenFileRequest& request) override;
    std::optional<UINT> TrackMenu(QWidget* owner, const std::vector<MenuItem>& items,
                                  const QPoint& globalPosition) override;
};
