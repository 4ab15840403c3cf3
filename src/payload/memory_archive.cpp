/*
 * Feeds a payload held in memory to libarchive and stops the reading once too much has been
 * unpacked. NewPayloadReader makes the handle, and OpenMemoryArchive ties it to a MemoryInput
 * whose position ReadSlice advances. The limit is tested before each slice is handed out, so
 * exceeding it surfaces as a read error on the handle.
 */
#include "payload/memory_archive.h"

#include <archive.h>

#include <algorithm>
#include <cerrno>

#include "payload/archive_error.h"

namespace zandrel {

namespace {

constexpr std::size_t kInputSlice = 64 * 1024;

la_ssize_t ReadSlice(::archive* archive, void* clientData, const void** buffer) {
    auto* input = static_cast<MemoryInput*>(clientData);
    if (OverUnpackedLimit(archive, input->maxUnpackedBytes)) {
        archive_set_error(archive, EFBIG, "%s", UnpackedLimitText(input->maxUnpackedBytes).c_str());
        return -1;
    }
    // At the end the slice is 0, which libarchive takes as end of input: 150000 bytes go out as
    // 65536, 65536, 18928, then 0.
    const std::size_t slice = std::min(kInputSlice, input->size - input->position);
    *buffer = input->data + input->position;
    input->position += slice;
    return static_cast<la_ssize_t>(slice);
}

}  // namespace

void ArchiveReadFree::operator()(::archive* archive) const {
    archive_read_free(archive);
}

ArchiveReader NewPayloadReader(std::string& problem) {
    ArchiveReader archive(archive_read_new());
    if (!archive) {
        problem = "cannot create an archive reader";
        return archive;
    }
    // Only what a payload may be: anything else is reported, never unpacked.
    if (archive_read_support_filter_gzip(archive.get()) != ARCHIVE_OK ||
        archive_read_support_format_tar(archive.get()) != ARCHIVE_OK) {
        // Taken before the reset, which frees the handle.
        problem = ArchiveErrorText(archive.get());
        archive.reset();
    }
    return archive;
}

int OpenMemoryArchive(::archive* archive, MemoryInput& input) {
    return archive_read_open(archive, &input, nullptr, ReadSlice, nullptr);
}

bool OverUnpackedLimit(::archive* archive, std::uint64_t limit) {
    // Filter 0 counts decompressed bytes. A negative result must not reach the unsigned cast,
    // where it would look huge.
    const la_int64_t unpacked = archive_filter_bytes(archive, 0);
    return unpacked > 0 && static_cast<std::uint64_t>(unpacked) > limit;
}

std::string UnpackedLimitText(std::uint64_t limit) {
    return "the archive unpacks to more than " + std::to_string(limit) + " bytes";
}

}  // namespace zandrel
