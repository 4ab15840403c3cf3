#include <windows.h>

#include "base/windows_error.h"
#include "base/windows_text.h"
#include "release_list/release_list_file.h"

namespace zandrel {

Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath) {
    if (!MoveFileExW(WideFromUtf8(temporaryPath).c_str(), WideFromUtf8(listPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Failure::ReplaceList(listPath, temporaryPath, WindowsError(GetLastError()));
    }
    return Status::Ok();
}

void RemoveListTemporary(const std::string& temporaryPath) {
    DeleteFileW(WideFromUtf8(temporaryPath).c_str());
}

}  // namespace zandrel
