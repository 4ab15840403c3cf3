#include "payload/archive_error.h"

#include <archive.h>

std::string ArchiveErrorText(struct archive* archive) {
    const char* message = archive_error_string(archive);
    return message != nullptr ? message : "unknown libarchive error";
}
