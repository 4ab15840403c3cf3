#pragma once

#include <string>

struct archive;

// libarchive's message for the last failure on `archive`. It is cleared by
// the next call, so take it at once.
std::string ArchiveErrorText(struct archive* archive);
