/*
 * Walks a payload archive held in memory and gives a visitor each entry's header fields along with
 * a reader for its data. A round of the loop takes the next header, copies it into a PayloadEntry,
 * calls the visitor, then reads the data itself if the visitor did not. Loop and data reader share
 * one libarchive handle, so an entry's data can be had only during its own visit. A failure from
 * the visitor is passed on unchanged, while trouble with the archive or its limits becomes
 * PayloadUnreadable.
 */
#include "payload/payload_entries.h"

#include <archive.h>
#include <archive_entry.h>

#include "base/text.h"
#include "payload/archive_error.h"
#include "payload/memory_archive.h"

namespace zandrel {

namespace {

// libarchive returns null for a field the header leaves unset, and a std::string must not be built
// from null.
std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The hard link is asked for first because libarchive keeps it apart from the file type, so the
// switch would miss it.
std::string OtherTypeWords(::archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) return "hard link";
    switch (archive_entry_filetype(entry)) {
        case AE_IFLNK:
            return "symbolic link";
        case AE_IFCHR:
            return "character device";
        case AE_IFBLK:
            return "block device";
        case AE_IFIFO:
            return "FIFO";
        case AE_IFSOCK:
            return "socket";
        default:
            return "entry of unknown type";
    }
}

PayloadEntry EntryOf(::archive_entry* entry) {
    PayloadEntry read;
    read.name = Text(archive_entry_pathname(entry));
    const bool hardLink = archive_entry_hardlink(entry) != nullptr;
    // 0 equals none of the AE_IF constants, so a hard link falls to the default case even when its
    // file type says regular.
    switch (hardLink ? 0 : archive_entry_filetype(entry)) {
        case AE_IFREG:
            read.type = PayloadEntryType::File;
            break;
        case AE_IFDIR:
            read.type = PayloadEntryType::Directory;
            break;
        default:
            read.type = PayloadEntryType::Other;
            read.otherType = OtherTypeWords(entry);
            read.linkTarget = Text(hardLink ? archive_entry_hardlink(entry) : archive_entry_symlink(entry));
            break;
    }
    read.permissions = static_cast<std::uint32_t>(archive_entry_perm(entry)) & 07777u;
    read.size = archive_entry_size(entry);
    read.modificationTime = archive_entry_mtime(entry);
    read.uid = archive_entry_uid(entry);
    read.gid = archive_entry_gid(entry);
    read.userName = Text(archive_entry_uname(entry));
    read.groupName = Text(archive_entry_gname(entry));
    return read;
}

// Holds references to the caller's strings and the loop's current entry, so it must not be kept
// beyond the visit.
class EntryData : public PayloadEntryData {
public:
    EntryData(::archive* archive, const std::string& imagePath, const std::string& name, std::uint64_t limit)
        : archive_(archive), imagePath_(imagePath), name_(name), limit_(limit) {}

    Status Read(const std::function<Status(const std::uint8_t* data, std::size_t length)>& sink) override {
        if (read_) return Status::Ok();
        // Set before the first block is read, so a later call returns Ok without calling its sink,
        // even after a failed read.
        read_ = true;
        const void* block = nullptr;
        std::size_t blockSize = 0;
        la_int64_t offset = 0;
        int result;
        while ((result = archive_read_data_block(archive_, &block, &blockSize, &offset)) == ARCHIVE_OK) {
            // Checked before the sink is called, so a block that takes the archive past the limit
            // is not handed on.
            if (OverUnpackedLimit(archive_, limit_))
                return Failure::PayloadUnreadable(imagePath_, UnpackedLimitText(limit_));
            if (Status taken = sink(static_cast<const std::uint8_t*>(block), blockSize); !taken.ok()) return taken;
        }
        if (result != ARCHIVE_EOF) {
            return Failure::PayloadUnreadable(imagePath_, "entry " + Quoted(name_) + ": " + ArchiveErrorText(archive_));
        }
        return Status::Ok();
    }

private:
    ::archive* archive_;
    const std::string& imagePath_;
    const std::string& name_;
    std::uint64_t limit_;
    bool read_ = false;
};

}  // namespace

Status ReadPayloadEntries(const std::uint8_t* data, std::size_t size, const std::string& imagePath,
                          const PayloadEntryVisitor& visit, const PayloadLimits& limits) {
    std::string problem;
    ArchiveReader archive = NewPayloadReader(problem);
    if (!archive) return Failure::PayloadUnreadable(imagePath, problem);
    MemoryInput input{data, size, 0, limits.maxUnpackedBytes};
    if (OpenMemoryArchive(archive.get(), input) != ARCHIVE_OK) {
        return Failure::PayloadUnreadable(imagePath, "not a tar archive: " + ArchiveErrorText(archive.get()));
    }
    for (std::size_t count = 0;; ++count) {
        ::archive_entry* header = nullptr;
        const int result = archive_read_next_header(archive.get(), &header);
        if (result == ARCHIVE_EOF) break;
        // ARCHIVE_FAILED and ARCHIVE_FATAL lie below ARCHIVE_WARN, so an entry with a mere warning
        // is still visited.
        if (result < ARCHIVE_WARN) {
            return Failure::PayloadUnreadable(
                imagePath, "entry " + std::to_string(count + 1) + ": " + ArchiveErrorText(archive.get()));
        }
        // `count` is the number of entries already visited: with a limit of 1,000,000, that many
        // pass and the next header fails.
        if (count >= limits.maxEntries) {
            return Failure::PayloadUnreadable(
                imagePath, "the archive holds more than " + std::to_string(limits.maxEntries) + " entries");
        }
        const PayloadEntry entry = EntryOf(header);
        EntryData entryData(archive.get(), imagePath, entry.name, limits.maxUnpackedBytes);
        if (Status visited = visit(entry, entryData); !visited.ok()) return visited;
        // Skipped data still passes the bound on unpacked bytes.
        if (Status skipped = entryData.Read([](const std::uint8_t*, std::size_t) { return Status::Ok(); });
            !skipped.ok()) {
            return skipped;
        }
    }
    // The loop checks the bound only when a data block arrives; this covers what was unpacked
    // since the last one, such as headers of entries without data.
    if (OverUnpackedLimit(archive.get(), limits.maxUnpackedBytes)) {
        return Failure::PayloadUnreadable(imagePath, UnpackedLimitText(limits.maxUnpackedBytes));
    }
    return Status::Ok();
}

}  // namespace zandrel
