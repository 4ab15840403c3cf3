#include "base/windows_handle.h"

#include <windows.h>

#include "base/windows_error.h"

namespace zandrel {

void WindowsHandle::Reset(Native handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
}

Status WindowsHandle::Close(const std::string& path) {
    if (!valid()) return Status::Ok();
    // The handle is gone after a close whatever it returns; never retry.
    if (!CloseHandle(Release())) {
        return Failure::System(FailureKind::CloseFile, Action::Close, path, WindowsError(GetLastError()));
    }
    return Status::Ok();
}

}  // namespace zandrel
