#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "release_list/release_list_file.h"

namespace zandrel {

Status ReplaceListFile(const std::string& temporaryPath, const std::string& listPath) {
    if (::rename(temporaryPath.c_str(), listPath.c_str()) != 0) {
        return Failure::ReplaceList(listPath, temporaryPath, ErrnoError(errno));
    }
    return Status::Ok();
}

void RemoveListTemporary(const std::string& temporaryPath) {
    ::unlink(temporaryPath.c_str());
}

}  // namespace zandrel
