#include "base/status.h"

#include "base/text.h"

namespace zandrel {

Status PathFailure(FailureKind kind, const std::string& doing, const std::string& path, const std::string& reason) {
    return Status::Failure("cannot " + doing + " " + Quoted(path) + ": " + reason, {kind, path, reason});
}

}  // namespace zandrel
