/*
 * Builds whole images in memory for the reader's tests and sums up the reports on them.
 * MakeArchive writes the archive, MakePayload puts the version entry in front of the files, and
 * SealImage wraps any bytes in header and trailer and has Reseal fill in both CRCs. As the stages
 * are separate, a test can damage a payload before it is sealed, or a header afterwards followed
 * by Reseal, and so reach one check without failing the CRCs too.
 */
#include "reader/image_bytes.h"

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "base/byte_order.h"
#include "image/crc32.h"

namespace zandrel {

namespace {

std::uint8_t* Bytes(std::string& text) {
    return reinterpret_cast<std::uint8_t*>(text.data());
}

// Anything but ARCHIVE_OK throws, libarchive's warnings included, so an archive written only in
// part as asked never reaches a test.
void Check(int result, struct archive* archive, const char* what) {
    if (result != ARCHIVE_OK) {
        throw std::runtime_error(std::string(what) + ": " + archive_error_string(archive));
    }
}

}  // namespace

std::string MakeArchive(const std::vector<MemberSpec>& members, int format, int filter) {
    std::unique_ptr<struct archive, decltype(&archive_write_free)> archive(archive_write_new(), archive_write_free);
    Check(archive_write_set_format(archive.get(), format), archive.get(), "format");
    Check(archive_write_add_filter(archive.get(), filter), archive.get(), "filter");
    // Room for 1 MiB of finished archive, after compression. The writer keeps pointers to `bytes`
    // and `used`, so neither may move before the close; when the room runs out, libarchive reports
    // an error and this function throws.
    std::string bytes(1 << 20, '\0');
    std::size_t used = 0;
    Check(archive_write_open_memory(archive.get(), bytes.data(), bytes.size(), &used), archive.get(), "open");
    for (const MemberSpec& member : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_filetype(entry.get(), member.fileType);
        archive_entry_set_perm(entry.get(), member.permissions);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.data.size()));
        archive_entry_set_mtime(entry.get(), member.modificationTime, 0);
        if (!member.linkTarget.empty()) {
            if (member.fileType == AE_IFLNK) {
                archive_entry_set_symlink(entry.get(), member.linkTarget.c_str());
            } else {
                archive_entry_set_hardlink(entry.get(), member.linkTarget.c_str());
            }
        }
        Check(archive_write_header(archive.get(), entry.get()), archive.get(), "header");
        if (!member.data.empty() && archive_write_data(archive.get(), member.data.data(), member.data.size()) !=
                                        static_cast<la_ssize_t>(member.data.size())) {
            throw std::runtime_error("data: " + std::string(archive_error_string(archive.get())));
        }
    }
    // Closing writes the end of the archive and flushes the filter, so `used` is final only after
    // it.
    Check(archive_write_close(archive.get()), archive.get(), "close");
    bytes.resize(used);
    return bytes;
}

std::string MakePayload(const std::string& versionText, const std::vector<MemberSpec>& files) {
    std::vector<MemberSpec> members{{"./user_ver", versionText}};
    members.insert(members.end(), files.begin(), files.end());
    return MakeArchive(members, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP);
}

std::string SealImage(const std::string& payload, const std::int32_t (&version)[kVersionCount]) {
    // Starts from zeros, so the reserved header bytes, which no store below touches, hold what the
    // reader expects.
    std::string image(kImageHeaderSize, '\0');
    image += payload;
    image.append(kImageTrailerSize, '\0');
    // Taken after the last append, since growing the string may move its bytes.
    std::uint8_t* bytes = Bytes(image);
    StoreLittleEndian32(bytes + kMagicOffset, kImageMagic);
    bytes[kMarkerOffset] = kHeaderMarker;
    StoreBigEndian32(bytes + kPayloadLengthOffset, static_cast<std::uint32_t>(payload.size()));
    // The data length counts the trailer too, the payload length does not.
    StoreBigEndian32(bytes + kDataLengthOffset, static_cast<std::uint32_t>(payload.size() + kImageTrailerSize));
    for (int i = 0; i < kVersionCount; ++i) {
        StoreBigEndian32(bytes + kVersionOffset + 4 * i, static_cast<std::uint32_t>(version[i]));
    }
    StoreLittleEndian32(bytes + kImageHeaderSize + payload.size(), kImageMagic);
    // Comes last because the CRCs cover the fields stored above.
    Reseal(image);
    return image;
}

void Reseal(std::string& image) {
    std::uint8_t* bytes = Bytes(image);
    // The data CRC is stored first: it lies in the header, so storing it after the header CRC
    // would make that one wrong.
    StoreBigEndian32(bytes + kDataCrcOffset,
                     Crc32(bytes + kImageHeaderSize, static_cast<std::uint32_t>(image.size() - kImageHeaderSize)));
    // The header CRC is computed with its own field at zero, so a value from an earlier sealing
    // has no influence.
    StoreBigEndian32(bytes + kHeaderCrcOffset, 0);
    StoreBigEndian32(bytes + kHeaderCrcOffset, Crc32(bytes, kImageHeaderSize));
}

ImageReport InspectBytes(const std::string& image, const PayloadLimits& limits) {
    return InspectImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), limits);
}

std::vector<std::string> UnpassedCheckNames(const ImageReport& report) {
    std::vector<std::string> names;
    for (const ImageCheck& check : report.checks) {
        // A check that was not made is listed like a failed one, so the list also shows what a
        // fault kept from being checked.
        if (check.verdict != CheckVerdict::Passed && check.verdict != CheckVerdict::Warning) {
            names.push_back(check.name);
        }
    }
    return names;
}

}  // namespace zandrel
