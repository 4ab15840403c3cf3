#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zandrel {

// What went wrong, as a value the user interface can put in its own words.
// The English catalog (FailureMessage) and the dialog's Chinese one both
// read the same facts. New kinds go at the end: the catalog's test counts
// up to the last one.
enum class FailureKind {
    Other,               // the facts of no failure; nothing reports it
    NoImagePath,         // no pieces
    PathTooLong,         // subject: the path; length, limit
    VersionTextTooLong,  // length, limit
    ReadFile,            // subject: the file; system text
    OpenFile,            // subject: the file; system text
    NotRegularFile,      // subject: what is not a file; fileType
    NotFolder,           // subject: what is not a folder
    ListFolder,          // subject: the folder; system text
    FileGrew,            // subject: the file; sizeWhenAdded
    FileShrank,          // subject: the file; sizeWhenAdded, bytesRead
    PackingItself,       // subject: the file that is the payload being written
    TooManyFiles,        // subject: the first file that does not fit; limit
    NamesTooLong,        // subject: the payload archive; length: the bytes the names take, limit
    PayloadTooLarge,     // subject: the file that does not fit; limit
    AddToArchive,        // subject: the file; system text: the archive library's reason
    CreateTemporary,     // subject: the temporary file; system text
    WriteTemporary,      // subject: the temporary file; system text
    Compress,            // system text: the compressor's reason
    OutOfMemory,         // no pieces needed
    ImageBusy,           // subject: the image path; other: its temporary file
    OpenImage,           // subject: the image file; system text
    ImageNotFile,        // subject: the image path
    WriteImage,          // subject: the temporary file the image goes into; system text
    ReplaceImage,        // subject: the image file; other: the temporary file; system text
    RemoveTemporary,     // subject: the temporary file; system text
    CloseFile,           // subject: the file; system text
    VersionEntryClash,   // subject: the source; entryName: its entry, on or below "./user_ver"
    SameEntryPath,       // subject, other: the two sources; entryName: the entry both unpack to
    EntryBelowFile,     // subject: the source that is the file; other: the source below it; entryName: the file's entry
    ImageIsSource,      // subject: the source file the image path names
    LeftoverTemporary,  // subject: what an earlier run left at the temporary path; system text
    FileChanged,        // subject: the file written to while it was read
    TooManyFolderVisits,   // subject: the folder where the walk stopped; limit
    ImageTooLarge,         // subject: the image path; length: the payload bytes reached, limit: the image length limit
    VersionNumberCount,    // count: the numbers given where four or none belong
    NoArchivePath,         // no pieces
    PayloadUnreadable,     // subject: the image; system text: where and how its payload is damaged
    Digest,                // system text: the hash implementation's reason
    ListHeader,            // subject: the release list; its first line is not the format's
    ListNotUtf8,           // subject: the release list; count: the line
    ListUnknownLine,       // subject: the release list; count: the line; entryName: its first word
    ListBadEscape,         // subject: the release list; count: the line; entryName: the escape
    ListControlCharacter,  // subject: the release list; count: the line; entryName: the byte as \xHH
    ListRepeatedLine,      // subject: the release list; count: the line; entryName: its keyword
    ListEmptyPath,         // subject: the release list; count: the line; entryName: its keyword
    ReplaceList,           // subject: the release list; other: the temporary file; system text
};

// What was being done when a call failed: the words the English message
// uses for it ("cannot read the size of …"). The dialog says the kind.
enum class Action {
    None,
    Open,                  // open "…"
    Read,                  // read "…"
    ReadSize,              // read the size of "…"
    Examine,               // examine "…"
    Close,                 // close "…"
    ListFolder,            // list the folder "…"
    Allocate,              // allocate <length> bytes to read "…"
    CreateArchive,         // create the payload archive "…"
    SetUpArchive,          // set up the payload archive "…"
    StartArchive,          // start the payload archive "…"
    WriteArchive,          // write the payload archive "…"
    FinishArchive,         // finish the payload archive "…"
    ReleaseArchive,        // release the payload archive "…"
    AddEntry,              // add "…" as "<entryName>" to the payload archive "<other>"
    WriteEntry,            // write "…" into the payload archive "<other>"
    Compress,              // compress the payload archive
    FollowImageLinks,      // follow the links of the image path "…"
    ReadLink,              // read the link "…"
    CreateTemporary,       // create the temporary file "…"
    ExamineTemporary,      // examine the temporary file "…"
    LockTemporary,         // lock the temporary file "…"
    UseTemporary,          // use the temporary file "…"
    ExamineImage,          // examine the image file "…"
    OpenImageForWriting,   // open the image file "…" for writing
    SetOwner,              // set the owner of "…"
    SetPermissions,        // set the permissions of "…"
    WriteToDisk,           // write to the disk "…"
    WriteImageInto,        // write the image into "…"
    Rewind,                // rewind "…"
    WriteImageHeaderInto,  // write the image header into "…"
    MoveImage,             // move "<other>" to "…"
    RemoveTemporary,       // remove the temporary file "…"
    ExamineLeftover,       // examine the leftover temporary file "…"
    OpenLeftover,          // open the leftover temporary file "…"
    LockLeftover,          // lock the leftover temporary file "…"
    RemoveLeftover,        // remove the leftover temporary file "…"
};

// What a path turned out to be where a regular file (or a file) belongs.
enum class FileType { Unknown, Folder, Fifo, Socket, Device, Pipe, Something };

// Which of a file's marks showed that it was written to while it was read.
enum class ChangedMark { Size, ModificationTime, ChangeTime };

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

// What the payload writer was doing when its output failed: said after
// the output's own failure, "(while adding …)".
struct ArchiveStep {
    ArchiveStep(Action action, std::string source = {}, std::string entryName = {})
        : action(action), source(std::move(source)), entryName(std::move(entryName)) {}

    Action action = Action::None;  // AddEntry, WriteEntry, StartArchive or FinishArchive
    std::string source;
    std::string entryName;
};

// The pieces a sentence about a failure is made of. The factories of
// `Failure` fill them; each kind's comment above says which it uses.
struct FailureFacts {
    FailureFacts(FailureKind kind = FailureKind::Other, std::string subject = {}, SystemError error = {})
        : kind(kind), subject(std::move(subject)), error(std::move(error)) {}

    FailureKind kind = FailureKind::Other;
    Action action = Action::None;  // the call that failed, where one did
    std::string subject;           // the path the failure is about
    SystemError error;             // what the system (or a library) reported, if anything
    std::string other;             // a second path, when the failure is about two
    std::string entryName;         // a name inside the payload
    std::string otherEntryName;    // the other source's name inside the payload
    FileType fileType = FileType::Unknown;
    ChangedMark changed = ChangedMark::Size;
    bool otherCameFirst = false;  // of two clashing sources, `other` was listed first
    bool belowEntry = false;      // a clash of one entry below another, not on one path
    std::int64_t length = 0;
    std::int64_t limit = 0;
    std::int64_t sizeWhenAdded = 0;
    std::int64_t bytesRead = 0;
    std::int64_t count = 0;
    std::optional<ArchiveStep> during;
};

// The English sentence for `facts`: what the command-line tool prints.
std::string FailureMessage(const FailureFacts& facts);

// Outcome of an operation: success, a failure with its facts, or the
// operator's own stop, which is no failure. The core never shows anything
// itself; the dialog and the command-line tool decide how to present it.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    // The run was stopped on request; nothing failed, so nothing is reported.
    static Status Cancelled() {
        Status stopped;
        stopped.state_ = State::Cancelled;
        return stopped;
    }
    // A failure told by its facts; the factories of `Failure` build them.
    static Status Failed(FailureFacts facts) {
        Status failed;
        failed.state_ = State::Failed;
        failed.facts_ = std::move(facts);
        return failed;
    }

    bool ok() const { return state_ == State::Ok; }
    bool cancelled() const { return state_ == State::Cancelled; }
    bool failed() const { return state_ == State::Failed; }
    // The English message, and the one of what failed while cleaning up, if anything did.
    std::string message() const;
    const FailureFacts& facts() const { return facts_; }
    // What also failed while cleaning up after this failure, if anything did.
    const std::optional<FailureFacts>& followingFacts() const { return following_; }

    // This failure, met while the payload writer was at `step`.
    Status During(ArchiveStep step) const {
        Status told = *this;
        if (told.failed() && !told.facts_.during) told.facts_.during = std::move(step);
        return told;
    }

    // This failure, and `later` that came of cleaning up after it (a
    // temporary file left behind): both are told, neither is lost.
    Status FollowedBy(const Status& later) const {
        Status both = *this;
        both.following_ = later.facts_;
        return both;
    }

private:
    enum class State { Ok, Cancelled, Failed };

    Status() = default;

    State state_ = State::Ok;
    FailureFacts facts_;
    std::optional<FailureFacts> following_;
};

// One named factory per kind of failure, each with the facts its sentence needs.
class Failure {
public:
    // A call of the system (or of a library) failed on `path`.
    static Status System(FailureKind kind, Action action, std::string path, SystemError error);
    static Status NoImagePath();
    static Status NoArchivePath();
    static Status PayloadUnreadable(std::string imagePath, std::string reason);
    // `viaLink`: the path is the file the image path links to.
    static Status PathTooLong(std::string path, std::int64_t length, std::int64_t limit, bool viaLink = false);
    static Status VersionTextTooLong(std::int64_t length, std::int64_t limit);
    static Status VersionNumberCount(std::int64_t count);
    static Status NotRegularFile(std::string path, FileType type = FileType::Unknown);
    static Status NotFolder(std::string path);
    static Status FileGrew(std::string path, std::int64_t sizeWhenAdded);
    static Status FileShrank(std::string path, std::int64_t sizeWhenAdded, std::int64_t bytesRead);
    static Status FileChanged(std::string path, ChangedMark changed);
    static Status PackingItself(std::string path);
    // Found by the walk, at a folder (`inFolder`) or at an item of the list.
    static Status TooManyFilesInWalk(std::string path, std::int64_t limit, bool inFolder);
    // Found by the payload writer: `count` files to pack into `archivePath`.
    static Status TooManyFiles(std::string firstLeftOut, std::int64_t limit, std::string archivePath,
                               std::int64_t count);
    static Status NamesTooLong(std::string archivePath, std::int64_t nameBytes, std::int64_t limit);
    static Status PayloadTooLarge(std::string path, std::int64_t limit);
    static Status TooManyFolderVisits(std::string folder, std::int64_t limit);
    // The folder holds a name that is no valid Unicode, shown as `name`.
    static Status NameNotUnicode(std::string folder, std::string name);
    // The archive library took only `taken` of `given` bytes of `path`.
    static Status ShortArchiveWrite(std::string path, std::int64_t taken, std::int64_t given);
    static Status Compress(std::string reason);
    // The system's SHA-256 failed; `reason` names the call and its error.
    static Status Digest(std::string reason);
    // Memory ran out while doing `action` (Allocate: `bytes` for `path`).
    static Status OutOfMemory(Action action, std::string path = {}, std::int64_t bytes = 0);
    // Another run holds the temporary file (LockTemporary), or keeps
    // replacing it (CreateTemporary).
    static Status ImageBusy(Action action, std::string imagePath, std::string temporaryPath);
    static Status ImageNotFile(std::string path, FileType type = FileType::Unknown);
    static Status ReplaceImage(std::string imagePath, std::string temporaryPath, SystemError error);
    // The leftover at `path` leads to `reached`, which is not the run's to remove.
    static Status LeftoverLeadsElsewhere(std::string path, std::string reached);
    static Status VersionEntryClash(std::string source, std::string entryName, bool belowEntry);
    // `firstSource` was listed before `laterSource`.
    static Status SameEntryPath(std::string firstSource, std::string firstName, std::string laterSource,
                                std::string laterName);
    // The file `fileSource` is `fileName`, where `belowSource` needs a folder for `belowName`.
    static Status EntryBelowFile(std::string fileSource, std::string fileName, std::string belowSource,
                                 std::string belowName, bool belowCameFirst);
    // As the walk finds it, and as the run says it (`imagePath` given).
    static Status ImageIsSource(std::string source, std::string imagePath = {});
    static Status ImageTooLarge(std::string imagePath, std::int64_t reached, std::int64_t limit);
    // A release list that is not one: each names the list and, but for the
    // header, the line (counted from 1) and what on it is wrong.
    static Status ListHeader(std::string listPath);
    static Status ListNotUtf8(std::string listPath, std::int64_t line);
    static Status ListUnknownLine(std::string listPath, std::int64_t line, std::string word);
    static Status ListBadEscape(std::string listPath, std::int64_t line, std::string escape);
    static Status ListControlCharacter(std::string listPath, std::int64_t line, std::string byteText);
    static Status ListRepeatedLine(std::string listPath, std::int64_t line, std::string keyword);
    static Status ListEmptyPath(std::string listPath, std::int64_t line, std::string keyword);
    static Status ReplaceList(std::string listPath, std::string temporaryPath, SystemError error);
};

}  // namespace zandrel
