#include "payload/payload_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "base/file_handle.h"
#include "base/text.h"
#include "payload/archive_error.h"
#include "payload/entry_path.h"
#include "payload/file_id.h"
#include "payload/parallel_gzip.h"
#include "payload/payload_format.h"
#include "payload/source_file.h"

namespace zandrel {

namespace {

// Source files are streamed through one buffer of this size; none is ever held whole.
constexpr std::size_t kChunkSize = 8192;
constexpr std::uint64_t kTarBlock = 512;

struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using EntryPtr = std::unique_ptr<archive_entry, EntryFree>;

// The archive file as libarchive's client: libarchive writes the plain tar
// stream, which is compressed here on several threads. Every write is ours,
// so a failure keeps the system's reason and is blamed on the archive file,
// not on the source being packed when it happened.
struct OutputSink {
    explicit OutputSink(const PayloadOutput& output)
        : output(output),
          gzip([this](const std::uint8_t* data, std::size_t length) { return Put(data, length); },
               GzipSettings{output.jobs}) {}

    Status Put(const std::uint8_t* data, std::size_t length) const {
        if (output.beforeWrite) {
            if (Status seen = output.beforeWrite(data, length); !seen.ok()) return seen;
        }
        return WriteAllTo(output.descriptor, output.path, data, length, FailureKind::WriteTemporary,
                          Action::WriteArchive);
    }

    const PayloadOutput& output;
    ParallelGzip gzip;
    Status failure = Status::Ok();
    bool discarding = false;
};

la_ssize_t WriteToOutput(struct archive* archive, void* clientData, const void* buffer, size_t length) {
    auto* sink = static_cast<OutputSink*>(clientData);
    if (sink->discarding) return static_cast<la_ssize_t>(length);
    sink->failure = sink->gzip.Write(buffer, length);
    if (!sink->failure.ok()) {
        archive_set_error(archive, EIO, "%s", sink->failure.message().c_str());
        return -1;
    }
    return static_cast<la_ssize_t>(length);
}

// Only a run that failed leaves the handle to this. Releasing it closes it,
// which writes its last blocks: they go nowhere, as the file is given up.
struct ArchiveFree {
    OutputSink* sink;
    void operator()(struct archive* archive) const {
        sink->discarding = true;
        archive_write_free(archive);
    }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

class PayloadWriter {
public:
    PayloadWriter(OutputSink& sink, struct archive* archive)
        : sink_(sink),
          archive_(archive),
          progress_(sink.output.progress),
          ownId_(FileIdOfDescriptor(sink.output.descriptor)) {}

    bool StopRequested() const { return progress_ != nullptr && progress_->StopRequested(); }

    // The failure of a libarchive call at `step`: the archive file's own
    // failure when writing or compressing failed, said with the step, else
    // the library's reason, blamed on the step's source when there is one.
    Status StepFailure(ArchiveStep step) const {
        if (sink_.failure.failed()) return sink_.failure.During(std::move(step));
        const SystemError reason = ArchiveError(archive_);
        if (step.source.empty()) {
            return Failure::System(FailureKind::WriteTemporary, step.action, sink_.output.path, reason);
        }
        FailureFacts facts(FailureKind::AddToArchive, step.source, reason);
        facts.action = step.action;
        facts.entryName = step.entryName;
        facts.other = sink_.output.path;
        return Status::Failed(std::move(facts));
    }

    // For the calls that complete the archive.
    Status FinishFailure() const { return StepFailure({Action::FinishArchive}); }

    // Compresses what is left and writes the gzip trailer.
    Status Finish() {
        sink_.failure = sink_.gzip.Finish();
        if (!sink_.failure.ok()) return FinishFailure();
        return Status::Ok();
    }

    // Writes the header of one entry: name, size, type, permissions and what
    // the output's header fields add, nothing else. The name goes in as the
    // raw bytes the walk built; the _utf8 and wide setters would store an
    // empty name under the C locale without any error. `source` is the file
    // the entry comes from.
    Status Header(const std::string& name, std::int64_t size, unsigned int fileType, const std::string& source) {
        // The tar stream's length is bounded like the reader's, header and padding counted.
        unpacked_ += kTarBlock + (static_cast<std::uint64_t>(size) + kTarBlock - 1) / kTarBlock * kTarBlock;
        if (unpacked_ > kPayloadLimits.maxUnpackedBytes) {
            return Failure::PayloadTooLarge(source, static_cast<std::int64_t>(kPayloadLimits.maxUnpackedBytes));
        }
        EntryPtr entry(archive_entry_new());
        if (!entry) return Failure::OutOfMemory(Action::AddEntry, source);
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_size(entry.get(), size);
        archive_entry_set_filetype(entry.get(), fileType);
        archive_entry_set_perm(entry.get(), kEntryPermissions);
        archive_entry_set_uid(entry.get(), sink_.output.headers.ownerId);
        archive_entry_set_gid(entry.get(), sink_.output.headers.groupId);
        // A name ustar cannot hold or a size out of range fails here. No data may
        // follow a failed header: libarchive would still close the archive "successfully".
        if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) {
            return StepFailure({Action::AddEntry, source, name});
        }
        return Status::Ok();
    }

    Status Data(const char* data, std::size_t count, const std::string& source) {
        const la_ssize_t written = archive_write_data(archive_, data, count);
        if (written < 0) return StepFailure({Action::WriteEntry, source});
        if (static_cast<std::size_t>(written) != count) {
            return Failure::ShortArchiveWrite(source, written, static_cast<std::int64_t>(count));
        }
        return Status::Ok();
    }

    Status Entry(const SourceEntry& entry) {
        if (entry.kind == SourceKind::Directory) {
            // The walk never records folders; a folder record gets a header and no data.
            if (Status folder = CheckFolder(entry.sourcePath); !folder.ok()) return folder;
            return Header(entry.archiveName, 0, AE_IFDIR, entry.sourcePath);
        }
        // The size is taken first and goes into the header; the file is opened only after it.
        std::int64_t size = 0;
        if (Status sized = QueryRegularFileSize(entry.sourcePath, size); !sized.ok()) return sized;
        SourceFile file;
        if (Status opened = file.Open(entry.sourcePath); !opened.ok()) return opened;
        // Packing the archive into itself would read what is being written.
        if (ownId_ && file.id() == ownId_) {
            return Failure::PackingItself(entry.sourcePath);
        }
        if (Status header = Header(entry.archiveName, size, AE_IFREG, entry.sourcePath); !header.ok()) return header;
        return FileData(file, entry.sourcePath, size);
    }

private:
    // Streams the file into its entry and makes sure it delivers exactly the
    // size its header announced (libarchive would pad a short entry with zeros
    // and cut a long one without a word) and was not written to meanwhile.
    Status FileData(SourceFile& file, const std::string& path, std::int64_t headerSize) {
        if (progress_ != nullptr) progress_->Packing(path);
        std::int64_t total = 0;
        for (;;) {
            if (StopRequested()) return Status::Cancelled();
            std::size_t count = 0;
            if (Status read = file.Read(buffer_, sizeof buffer_, count); !read.ok()) return read;
            if (count == 0) break;
            if (static_cast<std::int64_t>(count) > headerSize - total) {
                return Failure::FileGrew(path, headerSize);
            }
            if (Status written = Data(buffer_, count, path); !written.ok()) return written;
            total += static_cast<std::int64_t>(count);
            packed_ += count;
            if (progress_ != nullptr) progress_->Packed(packed_);
        }
        if (total != headerSize) {
            return Failure::FileShrank(path, headerSize, total);
        }
        // A write of the same length, which the count cannot see.
        return file.CheckUnchanged();
    }

    OutputSink& sink_;
    struct archive* archive_;
    PackProgress* progress_;
    std::uint64_t packed_ = 0;  // file data, over all entries
    std::optional<FileId> ownId_;
    std::uint64_t unpacked_ = 2 * kTarBlock;  // the end-of-archive blocks
    char buffer_[kChunkSize];
};

// Refuses up front what the reader of the image would not take.
Status CheckEntryCount(const std::vector<SourceEntry>& entries, const std::string& archivePath) {
    if (entries.size() + 1 > kPayloadLimits.maxEntries) {
        const std::size_t limit = kPayloadLimits.maxEntries - 1;
        return Failure::TooManyFiles(entries[limit].sourcePath, static_cast<std::int64_t>(limit), archivePath,
                                     static_cast<std::int64_t>(entries.size()));
    }
    std::uint64_t nameBytes = kVersionEntryName.size();
    for (const SourceEntry& entry : entries) nameBytes += entry.archiveName.size();
    if (nameBytes > kPayloadLimits.maxNameBytes) {
        return Failure::NamesTooLong(archivePath, static_cast<std::int64_t>(nameBytes),
                                     static_cast<std::int64_t>(kPayloadLimits.maxNameBytes));
    }
    return Status::Ok();
}

// Refuses, before anything is written, entries that would unpack onto one
// another or onto "./user_ver": unpacking would keep only one of them, and
// the device would read another version than the header carries.
Status CheckEntryPaths(const std::vector<SourceEntry>& entries) {
    EntryPathIndex index;
    index.Reserve(entries.size() + 1);
    index.Add(kVersionEntryName, false, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SourceEntry& entry = entries[i];
        const auto clash = index.Add(entry.archiveName, entry.kind == SourceKind::Directory, i + 1);
        if (!clash) continue;
        if (clash->earlier == 0) {
            return Failure::VersionEntryClash(entry.sourcePath, entry.archiveName,
                                              clash->kind != EntryPathIndex::ClashKind::SamePath);
        }
        // The same file twice comes of a folder or a file added twice.
        const SourceEntry& earlier = entries[clash->earlier - 1];
        if (clash->kind == EntryPathIndex::ClashKind::SamePath) {
            return Failure::SameEntryPath(earlier.sourcePath, earlier.archiveName, entry.sourcePath, entry.archiveName);
        }
        // One of the two is a file where the other needs a folder.
        const bool earlierIsFile = clash->kind == EntryPathIndex::ClashKind::LaterBelowEarlier;
        const SourceEntry& file = earlierIsFile ? earlier : entry;
        const SourceEntry& below = earlierIsFile ? entry : earlier;
        return Failure::EntryBelowFile(file.sourcePath, file.archiveName, below.sourcePath, below.archiveName,
                                       !earlierIsFile);
    }
    return Status::Ok();
}

// The bytes the files to pack hold now; one that cannot be sized counts
// nothing here and fails when it is packed.
std::uint64_t TotalFileBytes(const std::vector<SourceEntry>& entries) {
    std::uint64_t total = 0;
    for (const SourceEntry& entry : entries) {
        std::int64_t size = 0;
        if (entry.kind != SourceKind::Directory && QueryRegularFileSize(entry.sourcePath, size).ok()) {
            total += static_cast<std::uint64_t>(size);
        }
    }
    return total;
}

Status WriteVersion(PayloadWriter& writer, const std::string& versionText) {
    if (Status length = CheckVersionTextLength(versionText); !length.ok()) return length;
    const auto size = static_cast<std::int64_t>(versionText.size());
    const std::string name(kVersionEntryName);
    if (Status header = writer.Header(name, size, AE_IFREG, name); !header.ok()) {
        return header;
    }
    // One call, also for an empty text.
    return writer.Data(versionText.data(), versionText.size(), name);
}

}  // namespace

Status CheckVersionTextLength(const std::string& versionText) {
    if (versionText.size() > kPayloadLimits.maxVersionTextLength) {
        return Failure::VersionTextTooLong(static_cast<std::int64_t>(versionText.size()),
                                           static_cast<std::int64_t>(kPayloadLimits.maxVersionTextLength));
    }
    return Status::Ok();
}

Status WritePayloadArchive(const PayloadOutput& output, const std::string& versionText,
                           std::vector<SourceEntry> entries) {
    if (Status counted = CheckEntryCount(entries, output.path); !counted.ok()) return counted;
    if (Status paths = CheckEntryPaths(entries); !paths.ok()) return paths;
    // The sink outlives the handle, which may write into it as it goes.
    OutputSink sink(output);
    ArchivePtr archive(archive_write_new(), ArchiveFree{&sink});
    if (!archive) return Failure::OutOfMemory(Action::CreateArchive, output.path);
    PayloadWriter writer(sink, archive.get());

    // No filter: the plain tar stream reaches our own compressor. As for any
    // regular file, the last block is not padded.
    if (archive_write_set_format_ustar(archive.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(archive.get(), 1) != ARCHIVE_OK) {
        return Failure::System(FailureKind::WriteTemporary, Action::SetUpArchive, output.path,
                               ArchiveErrorText(archive.get()));
    }
    if (archive_write_open2(archive.get(), &sink, nullptr, WriteToOutput, nullptr, nullptr) != ARCHIVE_OK) {
        return writer.StepFailure({Action::StartArchive});
    }

    if (output.progress != nullptr) output.progress->Started(TotalFileBytes(entries));
    if (Status version = WriteVersion(writer, versionText); !version.ok()) return version;
    for (const SourceEntry& entry : entries) {
        if (writer.StopRequested()) return Status::Cancelled();
        if (Status written = writer.Entry(entry); !written.ok()) return written;
    }

    // The last blocks reach the file only here, so a full disk may show only here.
    if (archive_write_close(archive.get()) != ARCHIVE_OK) return writer.FinishFailure();
    if (Status finished = writer.Finish(); !finished.ok()) return finished;
    if (archive_write_free(archive.release()) != ARCHIVE_OK) {
        return Failure::System(FailureKind::WriteTemporary, Action::ReleaseArchive, output.path, {});
    }
    return Status::Ok();
}

Status WritePayloadArchive(const char* tempPath, const std::string& versionText, std::vector<SourceEntry> entries,
                           const EntryHeaderFields& headers) {
    if (tempPath == nullptr || *tempPath == '\0') return Failure::NoArchivePath();
    FileHandle file;
    if (Status created =
            FileHandle::CreateForWriting(tempPath, FailureKind::CreateTemporary, Action::CreateArchive, file);
        !created.ok())
        return created;
    PayloadOutput output{file.get(), tempPath};
    output.headers = headers;
    Status written = WritePayloadArchive(output, versionText, std::move(entries));
    if (Status closed = file.Close(tempPath); closed.failed() && written.ok()) return closed;
    return written;
}

}  // namespace zandrel
