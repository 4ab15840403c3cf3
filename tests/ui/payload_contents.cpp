/*
 * Unpacks the gzip-compressed tar payload of an image into pairs of entry name and data, in
 * archive order. An archive that cannot be opened gives an empty result, and a header error ends
 * the list early.
 */
#include "payload_contents.h"

#include <archive.h>
#include <archive_entry.h>

#include "image/image_format.h"

namespace zandrel {

std::vector<std::pair<std::string, std::string>> PayloadContents(const std::string& image) {
    std::vector<std::pair<std::string, std::string>> contents;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (image.size() < kImageOverhead) {
        return contents;
    }
    const std::string payload = image.substr(kImageHeaderSize, image.size() - kImageOverhead);
    archive* reader = archive_read_new();
    archive_read_support_filter_gzip(reader);
    archive_read_support_format_tar(reader);
    if (archive_read_open_memory(reader, payload.data(), payload.size()) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
            std::string data(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
            const la_ssize_t read = archive_read_data(reader, data.data(), data.size());
            // A short read keeps the bytes received; an error, reported as a negative count,
            // leaves the data empty.
            data.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
            contents.emplace_back(archive_entry_pathname(entry), data);
        }
    }
    archive_read_free(reader);
    return contents;
}

}  // namespace zandrel
