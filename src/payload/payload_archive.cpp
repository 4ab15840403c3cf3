#include "payload/payload_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "payload/source_file.h"

namespace {

constexpr const char* kVersionEntryName = "./user_ver";
constexpr int kEntryPermissions = 0644;
// Source files are streamed through one buffer of this size; none is ever held whole.
constexpr std::size_t kChunkSize = 8192;

struct ArchiveFree {
    void operator()(struct archive* archive) const { archive_write_free(archive); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;
using EntryPtr = std::unique_ptr<archive_entry, EntryFree>;

// libarchive clears its message on the next call, so take it at once.
std::string ArchiveError(struct archive* archive) {
    const char* message = archive_error_string(archive);
    return message != nullptr ? message : "unknown libarchive error";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Writes the header of one entry: name, size, type and permissions, nothing
// else. The name goes in as the raw bytes the walk built; the _utf8 and wide
// setters would store an empty name under the C locale without any error.
Status WriteEntryHeader(struct archive* archive, const std::string& name, std::int64_t size,
                        unsigned int fileType, const std::string& what) {
    EntryPtr entry(archive_entry_new());
    if (!entry) return Status::Failure("cannot add " + what + " to the payload archive: out of memory");
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_filetype(entry.get(), fileType);
    archive_entry_set_perm(entry.get(), kEntryPermissions);
    // A name ustar cannot hold or a size out of range fails here. No data may
    // follow a failed header: libarchive would still close the archive "successfully".
    if (archive_write_header(archive, entry.get()) != ARCHIVE_OK) {
        return Status::Failure("cannot add " + what + " to the payload archive as " + Quoted(name) +
                               ": " + ArchiveError(archive));
    }
    return Status::Ok();
}

Status WriteData(struct archive* archive, const char* data, std::size_t count, const std::string& what) {
    const la_ssize_t written = archive_write_data(archive, data, count);
    if (written < 0) {
        return Status::Failure("cannot write " + what + " into the payload archive: " + ArchiveError(archive));
    }
    if (static_cast<std::size_t>(written) != count) {
        return Status::Failure("cannot write " + what + " into the payload archive: only " +
                               std::to_string(written) + " of " + std::to_string(count) + " bytes taken");
    }
    return Status::Ok();
}

// Streams the file into its entry and makes sure it delivers exactly the
// size its header announced: libarchive would pad a short entry with zeros
// and cut a long one without a word.
Status WriteFileData(struct archive* archive, const std::string& path, std::int64_t headerSize,
                     std::vector<char>& buffer) {
    SourceFile file;
    if (Status opened = file.Open(path); !opened.ok()) return opened;
    const std::string what = Quoted(path);
    std::int64_t total = 0;
    for (;;) {
        std::size_t count = 0;
        if (Status read = file.Read(buffer.data(), buffer.size(), count); !read.ok()) return read;
        if (count == 0) break;
        if (static_cast<std::int64_t>(count) > headerSize - total) {
            return Status::Failure(what + " grew while it was being packed: it had " +
                                   std::to_string(headerSize) + " bytes, but more could be read");
        }
        if (Status written = WriteData(archive, buffer.data(), count, what); !written.ok()) return written;
        total += static_cast<std::int64_t>(count);
    }
    if (total != headerSize) {
        return Status::Failure(what + " shrank while it was being packed: it had " + std::to_string(headerSize) +
                               " bytes, but only " + std::to_string(total) + " could be read");
    }
    return Status::Ok();
}

Status WriteSourceEntry(struct archive* archive, const SourceEntry& entry, std::vector<char>& buffer) {
    const std::string what = Quoted(entry.sourcePath);
    if (entry.kind == SourceKind::Directory) {
        // The walk never records folders; a folder record gets a header and no data.
        if (Status folder = CheckFolder(entry.sourcePath); !folder.ok()) return folder;
        return WriteEntryHeader(archive, entry.archiveName, 0, AE_IFDIR, what);
    }
    // The size is taken first and goes into the header; the file is opened only after it.
    std::int64_t size = 0;
    if (Status sized = QueryRegularFileSize(entry.sourcePath, size); !sized.ok()) return sized;
    if (Status header = WriteEntryHeader(archive, entry.archiveName, size, AE_IFREG, what); !header.ok()) {
        return header;
    }
    return WriteFileData(archive, entry.sourcePath, size, buffer);
}

}  // namespace

Status WriteVersionEntry(const std::string& versionText, struct archive* archive) {
    const std::string what = Quoted(kVersionEntryName);
    const auto size = static_cast<std::int64_t>(versionText.size());
    if (Status header = WriteEntryHeader(archive, kVersionEntryName, size, AE_IFREG, what); !header.ok()) {
        return header;
    }
    // One call, also for an empty text.
    return WriteData(archive, versionText.data(), versionText.size(), what);
}

Status WritePayloadArchive(const char* tempPath, const std::string& versionText,
                           std::vector<SourceEntry> entries) {
    if (tempPath == nullptr || *tempPath == '\0') {
        return Status::Failure("cannot create the payload archive: no path given");
    }
    const std::string archiveName = Quoted(tempPath);
    ArchivePtr archive(archive_write_new());
    if (!archive) return Status::Failure("cannot create the payload archive " + archiveName + ": out of memory");

    if (archive_write_add_filter_gzip(archive.get()) != ARCHIVE_OK ||
        archive_write_set_format_ustar(archive.get()) != ARCHIVE_OK) {
        return Status::Failure("cannot set up the payload archive " + archiveName + ": " +
                               ArchiveError(archive.get()));
    }
    if (archive_write_open_filename(archive.get(), tempPath) != ARCHIVE_OK) {
        return Status::Failure("cannot create the payload archive " + archiveName + ": " +
                               ArchiveError(archive.get()));
    }

    if (Status version = WriteVersionEntry(versionText, archive.get()); !version.ok()) return version;
    std::vector<char> buffer(kChunkSize);
    for (const SourceEntry& entry : entries) {
        if (Status written = WriteSourceEntry(archive.get(), entry, buffer); !written.ok()) return written;
    }

    // The last blocks reach the disk only here, so a full disk may show only here.
    if (archive_write_close(archive.get()) != ARCHIVE_OK) {
        return Status::Failure("cannot finish the payload archive " + archiveName + ": " +
                               ArchiveError(archive.get()));
    }
    if (archive_write_free(archive.release()) != ARCHIVE_OK) {
        return Status::Failure("cannot release the payload archive " + archiveName);
    }
    return Status::Ok();
}
