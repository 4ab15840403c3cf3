/*
 * Loads an image file into memory and judges it part by part: length, header fields, trailer,
 * checksums, and the gzip-compressed tar payload with its entries. LoadImageFile reads the bytes
 * and runs an Inspector over them; InspectImage does the same for bytes already in memory. The
 * Inspector fills one ImageReport with the values it found and a list of named checks, each with a
 * verdict and a detail text. A check whose input is missing is recorded as not checked instead of
 * being left out. Callers then ask the report whether it is sound, or read the payload through the
 * LoadedImage.
 */
#include "reader/image_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/byte_order.h"
#include "base/file_handle.h"
#include "base/text.h"
#include "image/crc32.h"
#include "image/version_text.h"
#include "payload/entry_path.h"

namespace zandrel {

namespace {

// Held in 64 bits because it is compared with file lengths, which may exceed any image's size.
constexpr auto kMaxImageBytes = static_cast<std::uint64_t>(kMaxImageLength);

// The two zero blocks that end a tar archive.
constexpr std::uint64_t kEndBlocks = 2 * 512;
// Entries named in a check's detail; the rest are only counted.
constexpr std::size_t kEntriesNamed = 3;

// Entries found wanting: how many, and the first few of them shown.
class EntryFindings {
public:
    void Add(const std::string& shown) {
        // The count goes up for each finding, but the text grows only for the first three, so a
        // payload with thousands of bad entries still gives a short detail.
        if (count_++ < kEntriesNamed) {
            shown_ += shown_.empty() ? shown : ", " + shown;
        }
    }
    bool empty() const { return count_ == 0; }

    // "1 entry not 0644: ..." or "5 entries not 0644, the first 3: ...".
    std::string Text(const std::string& one, const std::string& many) const {
        // Callers ask empty() first, as there is no wording for zero findings. Two or three
        // findings are listed in full, so "the first 3" appears from four on.
        if (count_ == 1) {
            return "1 " + one + ": " + shown_;
        }
        return std::to_string(count_) + " " + many +
               (count_ > kEntriesNamed ? ", the first " + std::to_string(kEntriesNamed) : "") + ": " + shown_;
    }

private:
    std::size_t count_ = 0;
    std::string shown_;
};

// A run of header bytes that must be zero, covering offset up to but not including offset + size.
struct ReservedRange {
    std::size_t offset;
    std::size_t size;
};
constexpr ReservedRange kReservedRanges[] = {
    {kReserved1Offset, kReserved1Size},
    {kReserved2Offset, kReserved2Size},
    {kReserved3Offset, kReserved3Size},
};

// Runs the checks over one image and collects their results in report_. An instance is good for a
// single Run, which moves the report out. It neither copies nor owns the bytes and the limits, so
// both must outlive it.
class Inspector {
public:
    // `data` holds `available` bytes of a file `fileLength` bytes long: all
    // of it, or only its header when the file is too long to be an image.
    Inspector(const std::uint8_t* data, std::size_t available, std::uint64_t fileLength, const PayloadLimits& limits)
        : data_(data), available_(available), limits_(limits) {
        report_.fileLength = fileLength;
    }

    ImageReport Run() {
        const std::uint64_t length = report_.fileLength;
        // Both bounds are inclusive: a file of exactly kImageOverhead bytes has an empty payload
        // and still passes.
        const bool lengthOk = length >= kImageOverhead && length <= kMaxImageBytes;
        if (length < kImageOverhead) {
            Add(kCheckLength, false,
                std::to_string(length) + " bytes, shorter than header and trailer (" + std::to_string(kImageOverhead) +
                    " bytes)");
        } else if (length > kMaxImageBytes) {
            Add(kCheckLength, false,
                std::to_string(length) + " bytes, longer than an image can be (" + std::to_string(kMaxImageBytes) +
                    " bytes)");
        } else {
            Add(kCheckLength, true, std::to_string(length) + " bytes");
        }

        // Judged by the bytes at hand, not by the length verdict, so the header of a file that is
        // too long or slightly too short is still examined.
        const bool headerPresent = available_ >= kImageHeaderSize;
        if (headerPresent) {
            CheckHeader();
        } else {
            // These are the checks CheckHeader would add, in the same order, so a report lists the
            // same checks whatever the file's length.
            for (std::string_view name :
                 {kCheckMagic, kCheckMarker, kCheckReserved, kCheckPayloadLength, kCheckDataLength, kCheckHeaderCrc}) {
                Skip(name, "the file ends before the header does");
            }
        }

        // Trailer, data CRC and payload need the whole file in memory.
        if (lengthOk && available_ == length) {
            CheckData();
        } else {
            for (std::string_view name : {kCheckTrailer, kCheckDataCrc}) {
                Skip(name, "the file's length rules out a trailer and data");
            }
            SkipPayload("the file's length rules out a payload");
        }
        return std::move(report_);
    }

private:
    void CheckHeader() {
        report_.headerPresent = true;
        const std::uint8_t* header = data_;

        std::uint8_t expectedMagic[4];
        // The magic is laid out little-endian, unlike the lengths, checksums and version numbers
        // below, which are big-endian.
        StoreLittleEndian32(expectedMagic, kImageMagic);
        std::memcpy(report_.magic, header + kMagicOffset, sizeof report_.magic);
        CheckBytes(kCheckMagic, header + kMagicOffset, expectedMagic);

        report_.marker = header[kMarkerOffset];
        // Room for "0x", two hex digits and the terminating zero.
        char marker[5];
        std::snprintf(marker, sizeof marker, "0x%02X", report_.marker);
        Add(kCheckMarker, report_.marker == kHeaderMarker,
            report_.marker == kHeaderMarker
                ? std::string(marker)
                : "found " + std::string(marker) + ", expected 0x" + HexBytes(&kHeaderMarker, 1));

        CheckReserved(header);

        // These stored values go into the report whether or not they are right; CheckData later
        // compares dataCrc with the one it computes.
        report_.headerCrc = LoadBigEndian32(header + kHeaderCrcOffset);
        report_.dataCrc = LoadBigEndian32(header + kDataCrcOffset);
        report_.payloadLength = LoadBigEndian32(header + kPayloadLengthOffset);
        report_.dataLength = LoadBigEndian32(header + kDataLengthOffset);
        for (int i = 0; i < kVersionCount; ++i) {
            // Version numbers are four bytes each, so number 2 is read 8 bytes after
            // kVersionOffset.
            report_.version[i] = static_cast<std::int32_t>(LoadBigEndian32(header + kVersionOffset + 4 * i));
        }

        // Zero for a file shorter than header and trailer, where the unsigned subtraction would
        // wrap. The next line repeats the length test so that a header saying 0 does not pass for
        // such a file.
        const std::uint64_t fileHolds = report_.fileLength >= kImageOverhead ? report_.fileLength - kImageOverhead : 0;
        const bool payloadLengthOk = report_.fileLength >= kImageOverhead && report_.payloadLength == fileHolds;
        Add(kCheckPayloadLength, payloadLengthOk,
            payloadLengthOk ? std::to_string(report_.payloadLength) + " bytes"
                            : "header says " + std::to_string(report_.payloadLength) + " bytes, the file holds " +
                                  std::to_string(fileHolds));

        // Widened to 64 bits before adding: a payload length of 0xFFFFFFFF gives 0x100000003,
        // which no 32-bit field can match, where a 32-bit sum would wrap to 3.
        const std::uint64_t expectedDataLength = std::uint64_t{report_.payloadLength} + kImageTrailerSize;
        const bool dataLengthOk = report_.dataLength == expectedDataLength;
        Add(kCheckDataLength, dataLengthOk,
            dataLengthOk ? std::to_string(report_.dataLength) + " bytes"
                         : "header says " + std::to_string(report_.dataLength) + " bytes, expected " +
                               std::to_string(expectedDataLength) + " (payload length + 4)");

        // The header CRC was computed over the header with its own field zero.
        std::uint8_t copy[kImageHeaderSize];
        // The field is cleared in a copy because the caller's bytes are read-only here and stay in
        // use after the inspection.
        std::memcpy(copy, header, kImageHeaderSize);
        StoreBigEndian32(copy + kHeaderCrcOffset, 0);
        report_.computedHeaderCrc = Crc32(copy, kImageHeaderSize);
        CheckCrc(kCheckHeaderCrc, report_.headerCrc, report_.computedHeaderCrc, "");
    }

    void CheckReserved(const std::uint8_t* header) {
        std::size_t nonZero = 0;
        std::size_t first = 0;
        for (const ReservedRange& range : kReservedRanges) {
            for (std::size_t offset = range.offset; offset < range.offset + range.size; ++offset) {
                // The increment runs only for bytes that are not zero, and its old value is 0 just
                // once, so first keeps the earliest offset while nonZero goes on counting. With
                // two such bytes, first stays at the first one and nonZero ends at 2.
                if (header[offset] != 0 && nonZero++ == 0) {
                    first = offset;
                }
            }
        }
        report_.reservedNonZero = static_cast<std::uint32_t>(nonZero);
        // Without a finding, first is still 0 and header[first] would report the first byte of the
        // header, so both fields are set to 0 instead.
        report_.reservedFirstOffset = nonZero == 0 ? 0 : static_cast<std::uint32_t>(first);
        report_.reservedFirstValue = nonZero == 0 ? 0 : header[first];
        Add(kCheckReserved, nonZero == 0,
            nonZero == 0 ? "all zero"
                         : std::to_string(nonZero) + " not zero, the first at offset " + std::to_string(first) +
                               " (0x" + HexBytes(header + first, 1) + ")");
    }

    // Needs the whole file in memory and at least kImageOverhead bytes of it; Run makes sure of
    // both.
    void CheckData() {
        const std::size_t length = available_;
        std::uint8_t expectedTrailer[4];
        StoreLittleEndian32(expectedTrailer, kImageMagic);
        std::memcpy(report_.trailer, data_ + length - kImageTrailerSize, sizeof report_.trailer);
        CheckBytes(kCheckTrailer, data_ + length - kImageTrailerSize, expectedTrailer);

        // What the data CRC covers is what follows the header, whatever the
        // header's lengths say; a disagreement shows in the length checks.
        const std::size_t dataLength = length - kImageHeaderSize;
        const std::uint32_t computed = Crc32(data_ + kImageHeaderSize, static_cast<std::uint32_t>(dataLength));
        report_.computedDataCrc = computed;
        report_.dataCrcBytes = dataLength;
        CheckCrc(kCheckDataCrc, report_.dataCrc, computed,
                 " over the " + std::to_string(dataLength) + " bytes from offset " + std::to_string(kImageHeaderSize));

        // The payload lies between header and trailer, so the trailer's bytes are taken off the
        // end here, although the data CRC above covers them.
        report_.payload = ListPayload(data_ + kImageHeaderSize, dataLength - kImageTrailerSize, limits_);
        report_.payloadListed = true;
        CheckPayload();
    }

    // Turns the payload listing into checks. The entry checks judge the entries that were listed,
    // even if reading stopped early; that it stopped is told by kCheckEntries. A check added here
    // or in a helper also belongs in SkipPayload, at the same place in the order.
    void CheckPayload() {
        const PayloadListing& payload = report_.payload;
        Add(kCheckCompression, payload.gzip, payload.gzip ? "gzip" : payload.compressionProblem);
        CheckGzipEnd();
        Add(kCheckFormat, payload.ustar, payload.ustar ? "ustar" : payload.formatProblem);

        if (payload.versionEntryFirst) {
            Add(kCheckVersionEntry, true, "\"./user_ver\" comes first");
        } else {
            Add(kCheckVersionEntry, false,
                payload.entries.empty() ? "no entry found, expected \"./user_ver\" first"
                                        : "the first entry is \"" + payload.entries.front().name +
                                              "\", expected the regular file \"./user_ver\"");
        }

        Add(kCheckEntryTypes, payload.allRegularFiles,
            payload.allRegularFiles ? "all regular files" : payload.entriesProblem);
        CheckEntryModes();
        CheckEntryNames();
        CheckEntryPaths();
        Add(kCheckEntries, payload.complete,
            payload.complete ? std::to_string(payload.entries.size()) + " entries, read to the end"
                             : payload.readProblem);
        CheckArchiveEnd();

        // The header's numbers are those of the version text stored in the payload.
        if (!payload.versionEntryFirst || !payload.versionTextComplete) {
            Skip(kCheckVersionNumbers, "no complete \"./user_ver\" to compare with");
            return;
        }
        std::vector<std::int32_t> numbers;
        // Starts as all zero, so a version text that cannot be parsed is compared as zeros, and
        // one with fewer numbers has zeros for the rest.
        std::int32_t expected[kVersionCount] = {};
        if (ParseVersionText(payload.versionText, numbers)) {
            std::copy(numbers.begin(), numbers.end(), expected);
        }
        const bool same = std::equal(std::begin(expected), std::end(expected), std::begin(report_.version));
        Add(kCheckVersionNumbers, same,
            same ? VersionNumbersText(report_.version)
                 : "header holds " + VersionNumbersText(report_.version) + ", \"./user_ver\" gives " +
                       VersionNumbersText(expected));
    }

    // The gzip trailer's CRC-32 and length, and that the payload ends with the member.
    void CheckGzipEnd() {
        const PayloadListing& payload = report_.payload;
        if (!payload.gzip) {
            Skip(kCheckGzipTrailer, "the payload is not gzip-compressed");
            Skip(kCheckTrailingBytes, "the payload is not gzip-compressed");
            return;
        }
        const GzipMember& member = payload.gzipMember;
        if (member.end != GzipMemberEnd::Reached) {
            // Stopping at the size limit says nothing about the stream's health, so the trailer is
            // left unchecked rather than failed. The image still does not count as sound, because
            // sound() accepts no unchecked entry.
            if (member.end == GzipMemberEnd::TooLarge) {
                Skip(kCheckGzipTrailer, member.problem);
            } else {
                Add(kCheckGzipTrailer, false, member.problem);
            }
            Skip(kCheckTrailingBytes, "the end of the gzip stream was not reached");
            return;
        }

        if (member.crcMatches() && member.lengthMatches()) {
            Add(kCheckGzipTrailer, true,
                "CRC-32 " + Hex32(member.storedCrc) + ", length " + std::to_string(member.storedLength) + " bytes");
        } else {
            // Both faults can be present at once; they are then joined with "; " into a single
            // detail.
            std::string found;
            if (!member.crcMatches()) {
                found = "stored CRC-32 " + Hex32(member.storedCrc) + ", computed " + Hex32(member.computedCrc);
            }
            if (!member.lengthMatches()) {
                found += found.empty() ? "" : "; ";
                found += "stored length " + std::to_string(member.storedLength) + ", unpacked " +
                         std::to_string(member.unpackedBytes) + " bytes";
            }
            Add(kCheckGzipTrailer, false, found);
        }

        Add(kCheckTrailingBytes, member.bytesAfter == 0,
            member.bytesAfter == 0
                ? "none after the gzip stream"
                : std::to_string(member.bytesAfter) + (member.bytesAfter == 1 ? " byte" : " bytes") +
                      " after the gzip stream, which ends at payload offset " + std::to_string(member.memberBytes));
    }

    void CheckEntryModes() {
        // Compares the permission bits exactly, so an entry with extra bits is named just like one
        // with missing bits.
        EntryFindings odd;
        for (const PayloadEntryInfo& entry : report_.payload.entries) {
            if (entry.permissions != kEntryPermissions) {
                odd.Add("\"" + entry.name + "\" " + Octal(entry.permissions));
            }
        }
        const std::string expected = Octal(kEntryPermissions);
        Add(kCheckEntryModes, odd.empty(),
            odd.empty() ? "all " + expected : odd.Text("entry not " + expected, "entries not " + expected));
    }

    // Names that would land outside the folder the payload is unpacked into,
    // or on no file in it.
    void CheckEntryNames() {
        EntryFindings parent;
        EntryFindings empty;
        EntryFindings folder;
        EntryFindings absolute;
        const std::vector<PayloadEntryInfo>& entries = report_.payload.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& name = entries[i].name;
            const std::string shown = "\"" + name + "\"";
            // A name has one fault at most, the first that FaultOfEntryName finds: "/../x" counts
            // as a name with a parent component, not as an absolute one.
            switch (FaultOfEntryName(name)) {
                case EntryNameFault::None:
                    break;
                case EntryNameFault::Empty:
                    // An empty name cannot be shown, so the entry is given by its position,
                    // counted from 1.
                    empty.Add("entry " + std::to_string(i + 1));
                    break;
                case EntryNameFault::ParentComponent:
                    parent.Add(shown);
                    break;
                case EntryNameFault::FolderItself:
                    folder.Add(shown);  // ".", "./", "/": the folder itself
                    break;
                case EntryNameFault::Absolute:
                    absolute.Add(shown);
                    break;
            }
        }
        // The payload writer never makes any of these.
        std::string failed;
        // Appends one kind of fault to the failure text and does nothing for a kind without
        // findings, so failed stays empty exactly when none of the three kinds was found.
        const auto failure = [&failed](const EntryFindings& found, const std::string& one, const std::string& many) {
            if (found.empty()) return;
            failed += (failed.empty() ? "" : "; ") + found.Text(one, many);
        };
        failure(parent, "name with a \"..\" component", "names with a \"..\" component");
        failure(empty, "empty name", "empty names");
        failure(folder, "name of a folder itself, not of a file in it",
                "names of a folder itself, not of a file in it");
        const std::string absoluteText = absolute.Text("absolute name", "absolute names");
        // Absolute names alone give a warning, which sound() accepts. Next to any other fault they
        // are added to the failure text, so that the single check still mentions them.
        if (!failed.empty()) {
            Add(kCheckEntryNames, false, failed + (absolute.empty() ? "" : "; " + absoluteText));
        } else if (!absolute.empty()) {
            // The payload writer makes these when the folder "/" itself is packed.
            AddVerdict(kCheckEntryNames, CheckVerdict::Warning, absoluteText + " (as packing the folder \"/\" gives)");
        } else {
            Add(kCheckEntryNames, true, "all relative, none with a \"..\" component");
        }
    }

    // Entries that unpack onto one another, or onto the version entry, which
    // the device would then read in place of the one the header was made from.
    void CheckEntryPaths() {
        const PayloadListing& payload = report_.payload;
        const std::vector<PayloadEntryInfo>& entries = payload.entries;
        // Entries are added in archive order, and each is compared with those before it. The index
        // i comes back as clash->earlier, which is how both entries can be named.
        EntryPathIndex index;
        index.Reserve(entries.size());
        EntryFindings onVersion;
        EntryFindings clashes;
        const auto shown = [&entries](std::size_t i) {
            return "entry " + std::to_string(i + 1) + " \"" + entries[i].name + "\"";
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto clash = index.Add(entries[i].name, entries[i].type == PayloadEntryType::Directory, i);
            if (!clash) continue;
            using Kind = EntryPathIndex::ClashKind;
            // Entry 0 is the version entry here, so a clash with it is reported under
            // kCheckVersionKept and not counted again under kCheckUniqueNames. If the payload does
            // not start with the version entry, entry 0 is treated like the others.
            if (payload.versionEntryFirst && clash->earlier == 0) {
                onVersion.Add(shown(i) + (clash->kind == Kind::SamePath ? "" : " (below it)"));
            } else if (clash->kind == Kind::SamePath) {
                clashes.Add(shown(i) + " unpacks onto " + shown(clash->earlier));
            } else if (clash->kind == Kind::LaterBelowEarlier) {
                clashes.Add(shown(i) + " lies below the file " + shown(clash->earlier));
            } else {
                clashes.Add(shown(i) + " is a file where " + shown(clash->earlier) + " needs a folder");
            }
        }
        Add(kCheckUniqueNames, clashes.empty(),
            clashes.empty() ? "no two entries unpack onto each other" : clashes.Text("clash", "clashes"));
        if (!payload.versionEntryFirst) {
            Skip(kCheckVersionKept, "no \"./user_ver\" first");
        } else {
            Add(kCheckVersionKept, onVersion.empty(),
                onVersion.empty()
                    ? "no other entry unpacks onto \"./user_ver\""
                    : onVersion.Text("entry unpacks onto \"./user_ver\"", "entries unpack onto \"./user_ver\""));
        }
    }

    // Two zero blocks end a tar archive, right after the last entry, and
    // nothing follows them: libarchive accepts a stream without them and
    // never looks past them.
    void CheckArchiveEnd() {
        const PayloadListing& payload = report_.payload;
        // The guards come first because the arithmetic below needs both ends: where the entries
        // stop and how long the unpacked stream is.
        if (!payload.endReached) {
            Skip(kCheckArchiveEnd, "the entries were not read to their end");
            return;
        }
        if (!payload.gzip || payload.gzipMember.end != GzipMemberEnd::Reached) {
            Skip(kCheckArchiveEnd, "the end of the gzip stream was not reached");
            return;
        }
        const GzipMember& member = payload.gzipMember;
        // Without this test the unsigned subtraction below would wrap to a huge number of trailing
        // bytes.
        if (payload.entriesEnd > member.unpackedBytes) {
            Skip(kCheckArchiveEnd, "the entries go on past the end of the gzip stream");
            return;
        }
        // With entries ending at 2048 and 3072 bytes unpacked, after is 1024, exactly the two
        // blocks. With 10240 bytes unpacked it is 8192, and the check fails with 7168 bytes beyond
        // the blocks.
        const std::uint64_t after = member.unpackedBytes - payload.entriesEnd;
        const std::string atOffset = " at tar offset " + std::to_string(payload.entriesEnd);
        if (after == 0) {
            Add(kCheckArchiveEnd, false,
                "the tar stream ends after its last entry" + atOffset +
                    ", without the two zero blocks that end an archive");
        } else if (after < kEndBlocks) {
            Add(kCheckArchiveEnd, false,
                "only " + std::to_string(after) + " bytes follow the last entry" + atOffset +
                    ", where two zero blocks (" + std::to_string(kEndBlocks) + " bytes) end an archive");
        } else if (after > kEndBlocks) {
            Add(kCheckArchiveEnd, false,
                std::to_string(after - kEndBlocks) + " bytes follow the two blocks that end the archive" +
                    (member.trailingZeros >= after ? ", all zero" : ""));
        } else if (member.trailingZeros < kEndBlocks) {
            Add(kCheckArchiveEnd, false, "the two blocks that end the archive" + atOffset + " are not all zero");
        } else {
            Add(kCheckArchiveEnd, true, "two zero blocks, nothing after them");
        }
    }

    // The reference to an array of four keeps its size in the type, so sizeof expected is 4 and
    // not the size of a pointer. found must have four readable bytes.
    void CheckBytes(std::string_view name, const std::uint8_t* found, const std::uint8_t (&expected)[4]) {
        const bool same = std::memcmp(found, expected, sizeof expected) == 0;
        Add(name, same,
            same ? HexBytes(found, 4) : "found " + HexBytes(found, 4) + ", expected " + HexBytes(expected, 4));
    }

    // The text in over is appended only on a mismatch, to say which bytes the computed value
    // covers.
    void CheckCrc(std::string_view name, std::uint32_t stored, std::uint32_t computed, const std::string& over) {
        Add(name, stored == computed,
            stored == computed ? Hex32(stored) : "stored " + Hex32(stored) + ", computed " + Hex32(computed) + over);
    }

    // Records the payload checks as not checked, in the order CheckPayload adds them. A name left
    // out here would be absent from the report, and Find would return null for it.
    void SkipPayload(const std::string& why) {
        for (std::string_view name :
             {kCheckCompression, kCheckGzipTrailer, kCheckTrailingBytes, kCheckFormat, kCheckVersionEntry,
              kCheckEntryTypes, kCheckEntryModes, kCheckEntryNames, kCheckUniqueNames, kCheckVersionKept, kCheckEntries,
              kCheckArchiveEnd, kCheckVersionNumbers}) {
            Skip(name, why);
        }
    }

    void Add(std::string_view name, bool passed, std::string detail) {
        AddVerdict(name, passed ? CheckVerdict::Passed : CheckVerdict::Failed, std::move(detail));
    }

    void AddVerdict(std::string_view name, CheckVerdict verdict, std::string detail) {
        report_.checks.push_back({std::string(name), verdict, std::move(detail)});
    }

    // An unchecked entry counts against the image in sound(), just as a failed one does.
    void Skip(std::string_view name, std::string why) {
        report_.checks.push_back({std::string(name), CheckVerdict::NotChecked, std::move(why)});
    }

    const std::uint8_t* data_;
    std::size_t available_;
    // A reference, not a copy: the caller's limits must live until Run has returned.
    const PayloadLimits& limits_;
    ImageReport report_;
};

// Reads up to `count` bytes from the start of the file; fewer only at its end.
Status ReadFully(FileHandle& file, std::uint8_t* buffer, std::size_t count, std::size_t& got) {
    // Set before the first read, so got tells how many bytes arrived even when an error is
    // returned.
    got = 0;
    while (got < count) {
        std::size_t n = 0;
        // A read may deliver less than asked for: of 100 bytes, 60 may come first, and the next
        // round asks for the other 40 behind them. Zero bytes without an error means the end of
        // the file.
        if (Status read = file.Read(buffer + got, count - got, n); !read.ok()) return read;
        if (n == 0) break;
        got += n;
    }
    return Status::Ok();
}

// True when a "/"-separated component of `name` is "..".
bool HasParentComponent(std::string_view name) {
    // The bound is inclusive so that an empty last component is visited too; the step past it ends
    // the loop. For "a/..", the first component is "a", the second runs from 2 to 4 and matches. A
    // name such as "a..b" does not match, as whole components are compared.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

// The order of the tests decides the verdict. Emptiness comes first because front() needs a
// character. The folder test precedes the absolute one because "/" fits both, and as an absolute
// name it would only be a warning.
EntryNameFault FaultOfEntryName(std::string_view name) {
    if (name.empty()) return EntryNameFault::Empty;
    if (HasParentComponent(name)) return EntryNameFault::ParentComponent;
    if (UnpackedPath(name).empty()) return EntryNameFault::FolderItself;
    if (name.front() == '/') return EntryNameFault::Absolute;
    return EntryNameFault::None;
}

bool ImageReport::sound() const {
    // A report without checks is not sound; all_of alone would return true for an empty list.
    return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const ImageCheck& c) {
        return c.verdict == CheckVerdict::Passed || c.verdict == CheckVerdict::Warning;
    });
}

const ImageCheck* ImageReport::Find(std::string_view name) const {
    const auto found =
        std::find_if(checks.begin(), checks.end(), [name](const ImageCheck& c) { return c.name == name; });
    // The pointer leads into the checks vector, so it is valid only as long as that vector is
    // neither changed nor destroyed. Null means that no check has this name.
    return found == checks.end() ? nullptr : &*found;
}

ImageReport InspectImage(const std::uint8_t* data, std::size_t size, const PayloadLimits& limits) {
    // The size is passed twice, as the bytes at hand and as the file's length, because the whole
    // image is in memory.
    return Inspector(data, size, size, limits).Run();
}

const std::uint8_t* LoadedImage::payload() const {
    // Points into the image's own buffer and is null when there is no payload, so it must not be
    // used after the image is gone.
    return payloadSize() > 0 ? bytes.get() + kImageHeaderSize : nullptr;
}

std::size_t LoadedImage::payloadSize() const {
    // Also keeps the subtraction below from wrapping when fewer bytes than a header were loaded.
    if (!report.headerPresent || size < kImageHeaderSize) return 0;
    const std::size_t after = size - kImageHeaderSize;
    // The header's length is used only as far as bytes are there: with 104 bytes after the header,
    // a stated 100 gives 100 and a stated 5000 gives 104.
    return report.payloadLength <= after ? report.payloadLength : after;
}

Status ReadImageEntries(const LoadedImage& image, const PayloadEntryVisitor& visit, const PayloadLimits& limits) {
    return ReadPayloadEntries(image.payload(), image.payloadSize(), image.path, visit, limits);
}

// Keeps the report and frees the file's bytes on return. An ok status means that the file could be
// read, not that the image is sound; on failure the caller's report is left as it was.
Status InspectImageFile(const std::string& path, ImageReport& report, const PayloadLimits& limits) {
    LoadedImage image;
    if (Status loaded = LoadImageFile(path, image, limits); !loaded.ok()) return loaded;
    report = std::move(image.report);
    return Status::Ok();
}

// The caller's image is written only after the last step that can fail, so an error leaves it
// unchanged. A damaged image is no error here: it loads, and its report tells what is wrong.
Status LoadImageFile(const std::string& path, LoadedImage& image, const PayloadLimits& limits) {
    // Opened without waiting, so that a FIFO named by mistake cannot stall it.
    // A folder fails here as no regular file.
    FileHandle file;
    if (Status opened = FileHandle::OpenForReading(path, file); !opened.ok()) return opened;
    FileHandle::Facts facts;
    if (Status examined = file.Examine(facts); !examined.ok()) return examined;
    // Tested before the size is used, because the size decides how much is allocated and read.
    if (!facts.regularFile) return Failure::NotRegularFile(path);

    const std::uint64_t fileLength = facts.size;
    // A file too long to be an image is judged by its header alone.
    const std::size_t wanted = fileLength > kMaxImageBytes ? kImageHeaderSize : static_cast<std::size_t>(fileLength);
    // At least one byte is requested, so an empty file still gets a buffer and a report. The
    // nothrow form returns null when memory is short, which becomes a status instead of an
    // exception.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[std::max<std::size_t>(wanted, 1)]);
    if (!bytes) return Failure::OutOfMemory(Action::Allocate, path, static_cast<std::int64_t>(wanted));
    std::size_t got = 0;
    if (Status read = ReadFully(file, bytes.get(), wanted, got); !read.ok()) return read;
    // If 600 of 1000 expected bytes arrive, the image is judged as 600 bytes long. For an overlong
    // file wanted is the header size and differs from fileLength, so the other branch keeps the
    // real length in the report.
    if (got < wanted && wanted == fileLength) {
        // The file shrank while it was read: judge what is there.
        image.report = Inspector(bytes.get(), got, got, limits).Run();
    } else {
        image.report = Inspector(bytes.get(), got, fileLength, limits).Run();
    }
    image.path = path;
    image.bytes = std::move(bytes);
    // The bytes really held, not the file's length: for an overlong file this is the header at
    // most, so payloadSize() gives 0.
    image.size = got;
    return Status::Ok();
}

}  // namespace zandrel
