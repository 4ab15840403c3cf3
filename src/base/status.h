#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zandrel {

// What went wrong, as a value the user interface can put in its own words.
// The core keeps its English message beside it for the command-line tool.
// New kinds go at the end: the catalog's test counts up to the last one.
enum class FailureKind {
    Other,               // only the message says what happened
    NoImagePath,         // no pieces
    PathTooLong,         // subject: the path; figures: its length, the limit
    VersionTextTooLong,  // figures: its length, the limit
    ReadFile,            // subject: the file; system text
    OpenFile,            // subject: the file; system text
    NotRegularFile,      // subject: what is not a file
    NotFolder,           // subject: what is not a folder
    ListFolder,          // subject: the folder; system text
    FileGrew,            // subject: the file; figures: its size when it was added
    FileShrank,          // subject: the file; figures: its size when added, the bytes read
    PackingItself,       // subject: the file that is the payload being written
    TooManyFiles,        // subject: the first file that does not fit; figures: the limit
    NamesTooLong,        // figures: the bytes the names take, the limit
    PayloadTooLarge,     // subject: the file that does not fit; figures: the limit
    AddToArchive,        // subject: the file; system text: the archive library's reason
    CreateTemporary,     // subject: the temporary file; system text
    WriteTemporary,      // subject: the temporary file; system text
    Compress,            // system text: the compressor's reason
    OutOfMemory,         // no pieces needed
    ImageBusy,           // subject: the image path
    OpenImage,           // subject: the image file; system text
    ImageNotFile,        // subject: the image path
    WriteImage,          // subject: the temporary file the image goes into; system text
    ReplaceImage,        // subject: the image file; system text
    RemoveTemporary,     // subject: the temporary file; system text
    CloseFile,           // subject: the file; system text
    VersionEntryClash,   // subject: the source; name: its entry, on or below "./user_ver"
    SameEntryPath,       // subject, other: the two sources; name: the entry both unpack to
    EntryBelowFile,      // subject: the source that is the file; other: the source below it; name: the file's entry
    ImageIsSource,       // subject: the source file the image path names
    LeftoverTemporary,   // subject: what an earlier run left at the temporary path; system text
    FileChanged,         // subject: the file written to while it was read
    TooManyFolderVisits, // subject: the folder where the walk stopped; figures: the limit
    ImageTooLarge,       // subject: the image path; figures: the payload bytes reached, the image length limit
};

// Where an error code comes from. A Windows program meets both: the C
// runtime reports through errno, the system's own calls through their
// error codes (GetLastError).
enum class ErrorSource {
    None,     // words alone, such as a library's
    Errno,    // the C library's errno values, as this system defines them
    Windows,  // Windows error codes
};

// An error as the system reported it: its code, by which the dialog picks
// words of its own for the common causes, and the system's own words,
// which the command-line tool prints and the dialog keeps for the rest.
struct SystemError {
    SystemError() = default;
    // Words that come without a code.
    SystemError(std::string text) : text(std::move(text)) {}
    SystemError(const char* text) : text(text) {}
    SystemError(ErrorSource source, std::uint32_t code, std::string text)
        : source(source), code(code), text(std::move(text)) {}

    ErrorSource source = ErrorSource::None;
    std::uint32_t code = 0;
    std::string text;
};

// An errno value with the system's words for it.
SystemError ErrnoError(int error);

// The pieces a sentence about a failure is made of.
struct FailureFacts {
    FailureFacts(FailureKind kind = FailureKind::Other, std::string subject = {}, SystemError error = {},
                 std::array<std::int64_t, 2> figures = {})
        : kind(kind), subject(std::move(subject)), error(std::move(error)), figures(figures) {}

    FailureKind kind = FailureKind::Other;
    std::string subject;  // the path the failure is about
    SystemError error;    // what the system (or a library) reported, if anything
    std::array<std::int64_t, 2> figures = {};
    std::string other;      // a second path, when the failure is about two
    std::string entryName;  // a name inside the payload
};

// Outcome of an operation that can fail: success, a message naming the
// file and what went wrong, or the operator's own stop. The core never
// shows anything itself; the dialog and the command-line tool decide how
// to present the message.
class Status {
public:
    static Status Ok() { return Status(); }
    static Status Failure(std::string message, FailureFacts facts = {}) {
        return Status(std::move(message), false, std::move(facts));
    }
    // The run was stopped on request; nothing failed, so nothing is reported.
    static Status Cancelled() { return Status("cancelled", true, {}); }

    bool ok() const { return !failed_; }
    bool cancelled() const { return cancelled_; }
    const std::string& message() const { return message_; }
    const FailureFacts& facts() const { return facts_; }
    // What also failed while cleaning up after this failure, if anything did.
    const std::optional<FailureFacts>& followingFacts() const { return following_; }

    // The same failure told with more context: the facts stay as they are.
    Status WithMessage(std::string message) const {
        Status told(std::move(message), cancelled_, facts_);
        told.following_ = following_;
        return told;
    }

    // This failure, and `later` that came of cleaning up after it (a
    // temporary file left behind): both are told, neither is lost.
    Status FollowedBy(const Status& later) const {
        Status both(message_ + "; " + later.message_, cancelled_, facts_);
        both.following_ = later.facts_;
        return both;
    }

private:
    Status() = default;
    Status(std::string message, bool cancelled, FailureFacts facts)
        : failed_(true), cancelled_(cancelled), message_(std::move(message)), facts_(std::move(facts)) {}

    bool failed_ = false;
    bool cancelled_ = false;
    std::string message_;
    FailureFacts facts_;
    std::optional<FailureFacts> following_;
};

// The common shape of a system call failing on one path:
// "cannot <doing> "<path>": <the system's words>", with the same pieces as its facts.
Status PathFailure(FailureKind kind, const std::string& doing, const std::string& path, const SystemError& error);

}  // namespace zandrel
