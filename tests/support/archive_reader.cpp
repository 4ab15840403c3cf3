/*
 * Reads a whole archive into memory in one pass, so that tests can compare what was written with
 * what libarchive reads back. Each header is copied into a member, its data is drained in chunks,
 * and the finished member is appended before the next header is asked for. Failures come back as
 * gtest assertion results carrying libarchive's own message.
 */
#include "support/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace zandrel {

namespace {

// Lets unique_ptr release the reader on every return path, failures included; archive_read_free
// also closes the file.
struct ReadFree {
    void operator()(struct archive* archive) const { archive_read_free(archive); }
};

// libarchive returns null for a name or message that is not set, and a std::string must not be
// built from null.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

::testing::AssertionResult ReadArchive(const std::string& path, ArchiveContents& contents) {
    std::unique_ptr<struct archive, ReadFree> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 10240) != ARCHIVE_OK) {
        return ::testing::AssertionFailure()
               << "cannot open " << path << ": " << Text(archive_error_string(reader.get()));
    }
    // Cleared only after a successful open, so a failed open leaves the caller's contents alone,
    // while a later failure leaves the members completed so far.
    contents = ArchiveContents{};
    archive_entry* entry = nullptr;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF) break;
        // Warnings count as failures too, since only ARCHIVE_OK passes.
        if (result != ARCHIVE_OK) {
            return ::testing::AssertionFailure() << "bad header after " << contents.members.size()
                                                 << " entries: " << Text(archive_error_string(reader.get()));
        }
        ArchiveMember member;
        member.name = Text(archive_entry_pathname(entry));
        member.size = archive_entry_size(entry);
        member.fileType = archive_entry_filetype(entry);
        member.permissions = archive_entry_perm(entry);
        member.mtime = archive_entry_mtime(entry);
        member.uid = archive_entry_uid(entry);
        member.gid = archive_entry_gid(entry);
        member.owner = Text(archive_entry_uname(entry));
        member.group = Text(archive_entry_gname(entry));
        char buffer[4096];
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (got < 0) {
                return ::testing::AssertionFailure()
                       << "cannot read the data of " << member.name << ": " << Text(archive_error_string(reader.get()));
            }
            if (got == 0) break;
            member.bytes.append(buffer, static_cast<std::size_t>(got));
        }
        contents.members.push_back(std::move(member));
    }
    // Asked after the loop because libarchive settles the format while reading a header.
    contents.filter = archive_filter_code(reader.get(), 0);
    contents.format = archive_format(reader.get());
    return ::testing::AssertionSuccess();
}

}  // namespace zandrel
