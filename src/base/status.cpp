#include "base/status.h"

#include "base/text.h"

namespace zandrel {

SystemError ErrnoError(int error) {
    return SystemError(ErrorSource::Errno, static_cast<std::uint32_t>(error), ErrnoText(error));
}

Status PathFailure(FailureKind kind, const std::string& doing, const std::string& path, const SystemError& error) {
    return Status::Failure("cannot " + doing + " " + Quoted(path) + ": " + error.text, {kind, path, error});
}

}  // namespace zandrel
