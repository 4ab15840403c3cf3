#pragma once

// The system's own pickers, driven as the operator drives them, for the
// tests. Like native_input.h it takes only standard types.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zandrel {

namespace native_pickers {

// How the operator chooses files in the open-file dialog.
enum class FileChoice {
    SelectAll,  // selects every file in the dialog's list
    TypeNames,  // types the names into the file name box, each in quotes
};

// What the watcher found; `failure` says what did not go as asked, empty when all did.
struct PickerSeen {
    std::vector<std::string> labels;     // the texts of the picker's labels
    bool preselected = false;            // the folder picker opened on the folder asked for
    std::string folderShown;             // the open-file dialog's folder when it started
    std::string nameShown;               // the text of its file name box then
    std::vector<std::string> questions;  // the texts of the boxes the picker asked with
    std::string failure;
};

// Calls `show`, which runs the system's open-file dialog on this thread.
// Once the dialog is up, opens `folder` in it by typing the folder into the
// file name box, waits until its list shows `names.size()` files, chooses
// `names` as `choice` says and clicks the dialog's OK button.
PickerSeen WhileOpenFileDialogShown(const std::function<void()>& show, const std::string& folder,
                                    const std::vector<std::string>& names, FileChoice choice);

// Calls `show`, which runs the system's save-file dialog on this thread.
// Once the dialog is up, types `path` into its file name box and clicks OK.
// Each of `replaceAnswers` answers the dialog's question whether to replace
// the existing file (true: Yes); after a No the path is typed again.
PickerSeen WhileSaveFileDialogShown(const std::function<void()>& show, const std::string& path,
                                    const std::vector<bool>& replaceAnswers = {});

// Calls `show`, which runs the shell's folder picker on this thread. Once
// the picker is up, notes whether it opened on `folder`, selects that folder
// when it did not, and clicks the picker's OK button.
PickerSeen WhileFolderPickerShown(const std::function<void()>& show, const std::string& folder);

// Calls `show`, which runs the system's open-file dialog on this thread.
// Once the dialog shows a folder, notes the folder and the file name box's
// text, and cancels.
PickerSeen WhileOpenFileDialogStarts(const std::function<void()>& show);

}  // namespace native_pickers

}  // namespace zandrel
