/*
 * Asks the installed modal services for a folder and turns an unusable answer into none.
 */
#include "dialog_layer/folder_picker.h"

#include "dialog_layer/modal_services.h"

namespace zandrel {

std::optional<std::string> BrowseForFolderPath(HWND owner, const std::string& title, UINT flags,
                                               const std::string& initialSelection) {
    FolderPickerRequest request;
    request.title = title;
    request.fileSystemOnly = (flags & BIF_RETURNONLYFSDIRS) != 0;
    request.initialSelection = initialSelection;
    std::optional<std::string> chosen = AfxGetModalServices().PickFolder(owner, request);
    // size() leaves out the NUL, so a path of MAX_PATH - 1 bytes passes and one of MAX_PATH does
    // not.
    if (!chosen || chosen->empty() || chosen->size() >= static_cast<std::size_t>(MAX_PATH)) {
        return std::nullopt;
    }
    return chosen;
}

}  // namespace zandrel
