#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/image_reader.h"
#include "support/files.h"

namespace zandrel {

// Images and payloads as byte strings, made in the test itself so that
// damaged and hostile ones can be built on purpose.

struct MemberSpec {
    std::string name;
    std::string data;
    unsigned int fileType = 0100000;  // AE_IFREG
    unsigned int permissions = 0644;
    // A symbolic link's target (fileType AE_IFLNK), or for a regular file
    // the earlier entry it is a hard link to.
    std::string linkTarget = {};
    std::int64_t modificationTime = 0;
};

// An archive in memory through libarchive's writer; `format` and `filter`
// are ARCHIVE_FORMAT_* and ARCHIVE_FILTER_* codes.
std::string MakeArchive(const std::vector<MemberSpec>& members, int format, int filter);
// The payload our writer makes: gzip ustar, "./user_ver" first.
std::string MakePayload(const std::string& versionText, const std::vector<MemberSpec>& files);

// Header, payload and trailer, with both CRCs right.
std::string SealImage(const std::string& payload, const std::int32_t (&version)[kVersionCount]);
// Recomputes both CRCs over whatever the image holds now.
void Reseal(std::string& image);

ImageReport InspectBytes(const std::string& image, const PayloadLimits& limits = kPayloadLimits);
// The names of the checks that did not pass; a warning counts as passed.
std::vector<std::string> UnpassedCheckNames(const ImageReport& report);

}  // namespace zandrel
