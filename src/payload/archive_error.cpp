#include "payload/archive_error.h"

#include <archive.h>

namespace zandrel {

std::string ArchiveErrorText(struct archive* archive) {
    const char* message = archive_error_string(archive);
    return message != nullptr ? message : "unknown libarchive error";
}

SystemError ArchiveError(struct archive* archive) {
    const int error = archive_errno(archive);
    // A failure of libarchive's own (ARCHIVE_ERRNO_MISC) has no errno value.
    if (error <= 0) return SystemError(ArchiveErrorText(archive));
    return SystemError(ErrorSource::Errno, static_cast<std::uint32_t>(error), ArchiveErrorText(archive));
}

}  // namespace zandrel
