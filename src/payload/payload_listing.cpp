/*
 * Examines a payload held in memory and gathers what it finds into one PayloadListing. ListPayload
 * opens the stream and has Lister walk headers and data, then reads the gzip member separately
 * from the same bytes and derives the format findings from what the walk left behind. The walk
 * ends at the first error or passed bound, but entries listed by then stay, so a damaged archive
 * yields a partial list and a reason. Lister keeps the first read problem, the first header that
 * is not ustar and the first entry that is no regular file.
 */
#include "payload/payload_listing.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

#include "base/text.h"
#include "payload/archive_error.h"
#include "payload/entry_path.h"
#include "payload/memory_archive.h"

namespace zandrel {

namespace {

PayloadEntryType TypeOf(struct archive_entry* entry) {
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return PayloadEntryType::File;
        case AE_IFDIR:
            return PayloadEntryType::Directory;
        default:
            return PayloadEntryType::Other;
    }
}

// ID1, ID2 and the deflate method of a gzip member header.
bool StartsAsGzip(const std::uint8_t* data, std::size_t size) {
    // The size is tested first, so an input shorter than three bytes is answered without touching
    // `data`.
    return size >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08;
}

// Fills a listing owned by the caller, which must outlive it, as must the limits. The number of
// entries listed doubles as the position: an entry is number size() + 1 until AddEntry stores it,
// and back() afterwards.
class Lister {
public:
    Lister(struct archive* archive, const PayloadLimits& limits, PayloadListing& listing)
        : archive_(archive), limits_(limits), listing_(listing) {}

    // Reads headers and data to the end; stops at the first error or bound.
    void Run() {
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int result = archive_read_next_header(archive_, &entry);
            if (result == ARCHIVE_EOF) {
                // Set ahead of the final bound check, so a listing can have its end reached and
                // still be incomplete.
                listing_.endReached = true;
                break;
            }
            if (result < ARCHIVE_WARN) {
                Stop("entry " + std::to_string(listing_.entries.size() + 1) + ": " + ArchiveErrorText(archive_));
                return;
            }
            // An entry with a warning is listed and reading goes on, but the noted problem keeps
            // `complete` false at the end.
            if (result == ARCHIVE_WARN) {
                Note("entry " + std::to_string(listing_.entries.size() + 1) + ": " + ArchiveErrorText(archive_));
            }
            // AddEntry comes first, so no data is read for a refused entry. Whichever of the two
            // returns false has already recorded the reason through Stop.
            if (!AddEntry(entry) || !ReadData()) {
                return;
            }
        }
        // Catches what was unpacked after the last data block, which ReadData had no occasion to
        // check.
        if (OverUnpackedLimit(archive_, limits_.maxUnpackedBytes)) {
            Stop(UnpackedLimitText(limits_.maxUnpackedBytes));
            return;
        }
        listing_.complete = readProblem_.empty();
        listing_.readProblem = readProblem_;
    }

    bool sawNonUstar() const { return !nonUstar_.empty(); }
    const std::string& nonUstar() const { return nonUstar_; }

private:
    bool AddEntry(struct archive_entry* entry) {
        if (listing_.entries.size() >= limits_.maxEntries) {
            return Stop("the archive holds more than " + std::to_string(limits_.maxEntries) + " entries");
        }
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr) {
            return Stop("entry " + std::to_string(listing_.entries.size() + 1) + " has no name");
        }
        const std::size_t nameLength = std::char_traits<char>::length(name);
        // Tested before the name is copied, so an overlong one takes no memory in the listing.
        if (nameLength > limits_.maxNameLength) {
            return Stop("entry " + std::to_string(listing_.entries.size() + 1) + " has a name of " +
                        std::to_string(nameLength) + " bytes, more than " + std::to_string(limits_.maxNameLength));
        }
        // The total runs over all entries. With the default limits, 65,536 names of 4,096 bytes
        // fill the 268,435,456 bytes exactly and pass; one more byte stops the reading.
        nameBytes_ += nameLength;
        if (nameBytes_ > limits_.maxNameBytes) {
            return Stop("the names of the entries take more than " + std::to_string(limits_.maxNameBytes) + " bytes");
        }

        PayloadEntryInfo info;
        info.name.assign(name, nameLength);
        info.size = archive_entry_size(entry);
        info.permissions = static_cast<std::uint32_t>(archive_entry_perm(entry)) & 07777u;
        info.type = TypeOf(entry);

        // libarchive sets the format by the header just read, so it is asked for at each entry: a
        // single differing header among ustar ones is enough.
        if (archive_format(archive_) != ARCHIVE_FORMAT_TAR_USTAR && nonUstar_.empty()) {
            const char* format = archive_format_name(archive_);
            nonUstar_ = "entry " + Quoted(info.name) + " has a " + (format != nullptr ? format : "non-tar") +
                        " header, not ustar";
        }
        if (info.type != PayloadEntryType::File && listing_.entriesProblem.empty()) {
            listing_.entriesProblem = "entry " + Quoted(info.name) + " is not a regular file";
        }
        // Must run before the push below, while an empty list still marks the first entry. It is
        // assigned anew for each entry, which also turns the capture off for the later ones.
        readingVersion_ =
            listing_.entries.empty() && info.type == PayloadEntryType::File && info.name == kVersionEntryName;
        // Once true it stays true, although `readingVersion_` falls back to false at the second
        // entry.
        listing_.versionEntryFirst = listing_.versionEntryFirst || readingVersion_;
        // Moves `info` away, so every use of its name and type has to come before this.
        listing_.entries.push_back(std::move(info));
        return true;
    }

    bool ReadData() {
        const void* block = nullptr;
        std::size_t blockSize = 0;
        la_int64_t offset = 0;
        bool versionCut = false;
        int result;
        while ((result = archive_read_data_block(archive_, &block, &blockSize, &offset)) == ARCHIVE_OK) {
            if (readingVersion_) {
                // The text never grows past the limit, so the subtraction cannot wrap. With 4,000
                // of 4,096 bytes held, a block of 200 gives 96 and marks the text as cut; a text
                // of exactly 4,096 bytes is not cut.
                const std::size_t room = limits_.maxVersionTextLength - listing_.versionText.size();
                const std::size_t kept = std::min(room, blockSize);
                listing_.versionText.append(static_cast<const char*>(block), kept);
                versionCut = versionCut || kept < blockSize;
            }
            if (OverUnpackedLimit(archive_, limits_.maxUnpackedBytes)) {
                return Stop(UnpackedLimitText(limits_.maxUnpackedBytes));
            }
        }
        if (result != ARCHIVE_EOF) {
            return Stop("entry " + Quoted(listing_.entries.back().name) + ": " + ArchiveErrorText(archive_));
        }
        // Reached only when the entry's data ended properly, so a text broken off by an error or a
        // bound stays marked incomplete.
        if (readingVersion_) {
            listing_.versionTextComplete = !versionCut;
        }
        // The entry's padding is consumed with its last data block.
        const la_int64_t consumed = archive_filter_bytes(archive_, 0);
        // Filter 0 is the one next to the tar format, so this counts decompressed bytes. Each
        // entry overwrites it and the last one's value stands: a lone 10-byte file gives 1,024, a
        // 512-byte header and one padded block.
        listing_.entriesEnd = consumed > 0 ? static_cast<std::uint64_t>(consumed) : 0;
        return true;
    }

    // Records a problem but goes on reading.
    void Note(const std::string& problem) {
        // The first problem is kept, so an earlier warning is reported rather than the error that
        // later ends the reading.
        if (readProblem_.empty()) {
            readProblem_ = problem;
        }
    }

    // Records a problem after which the archive is read no further.
    bool Stop(const std::string& problem) {
        Note(problem);
        listing_.readProblem = readProblem_;
        listing_.complete = false;
        // Returned so that AddEntry and ReadData can record the reason and end the walk in one
        // statement.
        return false;
    }

    struct archive* archive_;
    const PayloadLimits& limits_;
    PayloadListing& listing_;
    std::uint64_t nameBytes_ = 0;
    bool readingVersion_ = false;
    std::string readProblem_;
    std::string nonUstar_;
};

}  // namespace

PayloadListing ListPayload(const std::uint8_t* data, std::size_t size, const PayloadLimits& limits) {
    PayloadListing listing;
    ArchiveReader archive = NewPayloadReader(listing.readProblem);
    // The reason is already in `readProblem`; the findings keep their defaults of false.
    if (!archive) return listing;
    MemoryInput input{data, size, 0, limits.maxUnpackedBytes};
    // Opening already picks the filters and, from the first bytes, the format.
    const bool opened = OpenMemoryArchive(archive.get(), input) == ARCHIVE_OK;
    const std::string openProblem = opened ? std::string() : ArchiveErrorText(archive.get());

    // Filters from the format outwards: gzip, then the raw input. A failed
    // open drops them, and libarchive fails to open a gzip stream that ends
    // within its first block, so then the stream's own magic decides.
    listing.gzip = opened ? archive_filter_count(archive.get()) == 2 &&
                                archive_filter_code(archive.get(), 0) == ARCHIVE_FILTER_GZIP
                          : StartsAsGzip(data, size);

    // Made even when the open failed, since `sawNonUstar` is asked below and answers false for a
    // walk that never ran.
    Lister lister(archive.get(), limits, listing);
    if (opened) {
        lister.Run();
    } else {
        listing.readProblem = "the payload cannot be read as a tar archive: " + openProblem;
    }

    if (listing.gzip) {
        // Done however the walk ended, so the member is examined even where the tar inside it
        // could not be read.
        listing.gzipMember = ReadGzipMember(data, size, limits.maxUnpackedBytes);
    }

    // An archive without entries does not count as ustar, though no header spoke against it.
    listing.ustar = !listing.entries.empty() && !lister.sawNonUstar();
    listing.allRegularFiles = listing.entriesProblem.empty();
    if (!listing.gzip) {
        listing.compressionProblem = "the payload is not gzip-compressed";
    }
    // A failed open leaves the list empty too, so it is tested first; otherwise its reason would
    // be lost behind "holds no tar entry".
    if (!opened) {
        listing.formatProblem = listing.readProblem;
    } else if (listing.entries.empty()) {
        listing.formatProblem = "the payload holds no tar entry";
    } else if (lister.sawNonUstar()) {
        listing.formatProblem = lister.nonUstar();
    }
    return listing;
}

}  // namespace zandrel
