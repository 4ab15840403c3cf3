/*
 * Runs the folder picker in steps: the caller's callback fires against a temporary picker object,
 * a request built from that object goes to the current modal services, and the chosen path comes
 * back in a heap-allocated list. The callback may name a starting folder through SendMessageA,
 * which the request then carries. The caller owns the returned list until it passes it to
 * IMalloc::Free.
 */
#include "platform/folder_picker.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "payload/path_separator.h"
#include "platform/modal_services.h"

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
    FolderPickerWindow picker;
    if (info->lpfn != nullptr) {
        // Must run before the request is built, since the selection it sets is copied from the
        // picker below.
        info->lpfn(&picker, BFFM_INITIALIZED, 0, info->lParam);
    }
    FolderPickerRequest request;
    request.title = info->lpszTitle != nullptr ? info->lpszTitle : "";
    request.fileSystemOnly = (info->ulFlags & BIF_RETURNONLYFSDIRS) != 0;
    request.initialSelection = picker.selection;
    std::optional<std::string> chosen = AfxGetModalServices().PickFolder(info->hwndOwner, request);
    if (!chosen) {
        return nullptr;
    }
    if (info->pszDisplayName != nullptr) {
        // The display name is the folder's own name, cut to fit its buffer.
        const std::string::size_type slash = chosen->find_last_of(kPathSeparator);
        // A path that ends in the separator has no last part, so it is used whole.
        std::string name = slash == std::string::npos || slash + 1 == chosen->size()
                               ? *chosen
                               : chosen->substr(slash + 1);
        // Leaves one byte of the buffer for the terminating null.
        name.resize(std::min<std::size_t>(name.size(), MAX_PATH - 1));
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return new ITEMIDLIST{std::move(*chosen)};
}

bool SHGetPathFromIDListA(const ITEMIDLIST* list, char* path) {
    path[0] = '\0';
    // A path of exactly MAX_PATH characters is refused too, because its terminator would need one
    // more byte.
    if (list == nullptr || list->path.empty() || list->path.size() >= static_cast<std::size_t>(MAX_PATH)) {
        return false;
    }
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return true;
}

LRESULT SendMessageA(FolderPickerWindow* picker, UINT message, WPARAM wParam, LPARAM lParam) {
    if (picker != nullptr && message == BFFM_SETSELECTIONA && wParam != 0 && lParam != 0) {
        picker->selection = reinterpret_cast<const char*>(lParam);
    }
    return 0;
}

void IMalloc::Free(ITEMIDLIST* list) { delete list; }

unsigned long IMalloc::Release() { return 1; }

HRESULT SHGetMalloc(IMalloc** allocator) {
    static IMalloc shellAllocator;
    *allocator = &shellAllocator;
    return S_OK;
}
