/*
 * Builds the facts of a failure and turns them into English. The Failure functions record a kind,
 * often an action, and the paths, names and numbers that go with them, and wrap these in a Status.
 * Words are put together only when Status::message asks: it calls FailureMessage, which lets
 * Sentence choose the wording by kind, and Sentence leaves the plain cases to CannotSentence and
 * ActionWords. Both halves must agree on what each field means for a kind, so a change to a
 * Failure function needs a look at the matching case in Sentence, and the other way round.
 */
#include "base/status.h"

#include <string_view>

#include "base/temporary_suffix.h"
#include "base/text.h"

namespace zandrel {

// Looks up the system's words right away and keeps them beside the number, so the sentence made
// later needs no second lookup.
SystemError ErrnoError(int error) {
    return SystemError(ErrorSource::Errno, static_cast<std::uint32_t>(error), ErrnoText(error));
}

namespace {

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// The call that failed, with the path it failed on: "read the size of "…"".
std::string ActionWords(const FailureFacts& facts) {
    const std::string path = Quoted(facts.subject);
    // Each phrase goes on after "cannot ", so it begins with a bare verb; only Action::None gives
    // the path alone. There is no default label, which lets a compiler that checks enum switches
    // warn when a new action has no phrase.
    switch (facts.action) {
        case Action::None:
            return path;
        case Action::Open:
            return "open " + path;
        case Action::Read:
            return "read " + path;
        case Action::ReadSize:
            return "read the size of " + path;
        case Action::Examine:
            return "examine " + path;
        case Action::Close:
            return "close " + path;
        case Action::ListFolder:
            return "list the folder " + path;
        case Action::Allocate:
            // For this action `length` is the size of the buffer asked for: "allocate 4096 bytes
            // to read "a.bin"".
            return "allocate " + Number(facts.length) + " bytes to read " + path;
        case Action::CreateArchive:
            // Without a path the archive goes unnamed, rather than being shown as an empty pair of
            // quotes.
            return facts.subject.empty() ? "create the payload archive" : "create the payload archive " + path;
        case Action::SetUpArchive:
            return "set up the payload archive " + path;
        case Action::StartArchive:
            return "start the payload archive " + path;
        case Action::WriteArchive:
            return "write the payload archive " + path;
        case Action::FinishArchive:
            return "finish the payload archive " + path;
        case Action::ReleaseArchive:
            return "release the payload archive " + path;
        case Action::AddEntry:
            // Out of memory, no entry was made to name.
            if (facts.entryName.empty()) return "add " + path + " to the payload archive";
            // Three names meet here: the subject is the source file, `entryName` its name inside
            // the archive, and `other` the archive's own path.
            return "add " + path + " as " + Quoted(facts.entryName) + " to the payload archive " + Quoted(facts.other);
        case Action::WriteEntry:
            // `other` is the archive's path when the caller knew it. ShortArchiveWrite does not
            // set it, and its sentence then says only "the payload archive".
            return "write " + path + " into the payload archive" +
                   (facts.other.empty() ? "" : " " + Quoted(facts.other));
        case Action::Compress:
            return "compress the payload archive";
        case Action::FollowImageLinks:
            return "follow the links of the image path " + path;
        case Action::ReadLink:
            return "read the link " + path;
        case Action::CreateTemporary:
            return "create the temporary file " + path;
        case Action::ExamineTemporary:
            return "examine the temporary file " + path;
        case Action::LockTemporary:
            return "lock the temporary file " + path;
        case Action::UseTemporary:
            return "use the temporary file " + path;
        case Action::ExamineImage:
            return "examine the image file " + path;
        case Action::OpenImageForWriting:
            return "open the image file " + path + " for writing";
        case Action::SetOwner:
            return "set the owner of " + path;
        case Action::SetPermissions:
            return "set the permissions of " + path;
        case Action::WriteToDisk:
            return "write to the disk " + path;
        case Action::WriteImageInto:
            return "write the image into " + path;
        case Action::Rewind:
            return "rewind " + path;
        case Action::WriteImageHeaderInto:
            return "write the image header into " + path;
        case Action::MoveImage:
            // The subject is the destination and `other` the file being moved, because the failure
            // is told about the path to be replaced. ReplaceImage and ReplaceList both fill the
            // fields this way round.
            return "move " + Quoted(facts.other) + " to " + path;
        case Action::RemoveTemporary:
            return "remove the temporary file " + path;
        case Action::ExamineLeftover:
            return "examine the leftover temporary file " + path;
        case Action::OpenLeftover:
            return "open the leftover temporary file " + path;
        case Action::LockLeftover:
            return "lock the leftover temporary file " + path;
        case Action::RemoveLeftover:
            return "remove the leftover temporary file " + path;
    }
    // Reached only by a value that is none of the enumerators above.
    return path;
}

// "cannot <action>", then the system's words after a colon when there are any.
std::string CannotSentence(const FailureFacts& facts) {
    std::string sentence = "cannot " + ActionWords(facts);
    // Without system words the sentence ends after the action, with no dangling colon: "cannot
    // open "a"" against "cannot open "a": " and the reason.
    if (!facts.error.text.empty()) sentence += ": " + facts.error.text;
    return sentence;
}

// The words stand between "is " and ", not a regular file". Unknown and Something share the last
// answer here, but Sentence handles Unknown before it calls this, so of the two only Something is
// shown as "something other".
std::string_view FileTypeWords(FileType type) {
    switch (type) {
        case FileType::Folder:
            return "a folder";
        case FileType::Fifo:
            return "a FIFO";
        case FileType::Socket:
            return "a socket";
        case FileType::Device:
            return "a device";
        case FileType::Pipe:
            return "a pipe";
        case FileType::Unknown:
        case FileType::Something:
            break;
    }
    return "something other";
}

// Gives the noun for "its … is not what it was when reading began". A value outside the enum is
// told as a size.
std::string_view ChangedWords(ChangedMark mark) {
    switch (mark) {
        case ChangedMark::Size:
            return "size";
        case ChangedMark::ModificationTime:
            return "modification time";
        case ChangedMark::ChangeTime:
            return "change time";
    }
    return "size";
}

// "cannot pack "…" twice" or "cannot pack both "…" and "…"", the sources in the order listed.
std::string BothSources(const std::string& first, const std::string& later) {
    // The same path given two times would read oddly as "both "a" and "a"", so it gets its own
    // wording. The comparison is of the text alone: "a" and "./a" count as two sources.
    if (first == later) return "cannot pack " + Quoted(later) + " twice";
    return "cannot pack both " + Quoted(first) + " and " + Quoted(later);
}

// "line 3 of the release list "…"".
std::string ListLine(const FailureFacts& facts) {
    // In the list kinds `count` holds a line number, not an amount.
    return "line " + Number(facts.count) + " of the release list " + Quoted(facts.subject);
}

// The same field means different things from kind to kind: `length` is the size of a path for
// PathTooLong, the total of all names for NamesTooLong and the size reached for ImageTooLarge.
// Check the matching Failure function before using a field in a new case.
std::string Sentence(const FailureFacts& facts) {
    const std::string path = Quoted(facts.subject);
    switch (facts.kind) {
        case FailureKind::Other:
            return "failed";
        case FailureKind::NoImagePath:
            return "no image path given";
        case FailureKind::NoArchivePath:
            return "cannot create the payload archive: no path given";
        case FailureKind::PathTooLong:
            // The action tells whether the path is the one the caller gave or one found by
            // following links. The limit leaves room for the suffix, which is why the sentence
            // shows the suffix along with the two numbers.
            return std::string(facts.action == Action::FollowImageLinks ? "the file the image path links to"
                                                                        : "the image path") +
                   " " + path + " is " + Number(facts.length) + " bytes long; at most " + Number(facts.limit) +
                   " bytes are possible, as the temporary path adds \"" + std::string(kTemporarySuffix) + "\"";
        case FailureKind::VersionTextTooLong:
            return "the version text is " + Number(facts.length) + " bytes long; at most " + Number(facts.limit) +
                   " bytes are possible";
        case FailureKind::VersionNumberCount:
            return "expected four version numbers or none, got " + Number(facts.count);
        case FailureKind::NotRegularFile:
            // With an unknown type there is nothing to say after "is", so the sentence only denies
            // that it is a regular file.
            if (facts.fileType == FileType::Unknown) return path + " is not a regular file";
            return path + " is " + std::string(FileTypeWords(facts.fileType)) + ", not a regular file";
        case FailureKind::NotFolder:
            return path + " is not a folder";
        case FailureKind::FileGrew:
            // No second number is given, since only the fact that more could be read is known.
            // FileShrank below can name both sizes, because there the end was reached.
            return path + " grew while it was being packed: it had " + Number(facts.sizeWhenAdded) +
                   " bytes, but more could be read";
        case FailureKind::FileShrank:
            return path + " shrank while it was being packed: it had " + Number(facts.sizeWhenAdded) +
                   " bytes, but only " + Number(facts.bytesRead) + " could be read";
        case FailureKind::FileChanged:
            return path + " changed while it was being packed: its " + std::string(ChangedWords(facts.changed)) +
                   " is not what it was when reading began, so what was read may mix old and new bytes";
        case FailureKind::PackingItself:
            return path + " is the payload archive being written; it cannot be packed";
        case FailureKind::TooManyFiles:
            // Two functions make this kind and the action tells them apart. TooManyFiles sets
            // WriteArchive and knows the full count, so both numbers are shown. TooManyFilesInWalk
            // gives no count, so the sentence below can say only "more than" the limit.
            if (facts.action == Action::WriteArchive) {
                return "cannot write the payload archive " + Quoted(facts.other) + ": " + Number(facts.count) +
                       " files are more than an image holds (" + Number(facts.limit) + ")";
            }
            // The path is the place where the walk stopped. It is called a folder only when the
            // action is ListFolder; otherwise the path stands alone.
            return "stopped at " + std::string(facts.action == Action::ListFolder ? "the folder " : "") + path +
                   ": the sources hold more than " + Number(facts.limit) + " files, more than one image can hold";
        case FailureKind::NamesTooLong:
            return "cannot write the payload archive " + path + ": the names of the files take " +
                   Number(facts.length) + " bytes, more than an image holds (" + Number(facts.limit) + ")";
        case FailureKind::PayloadTooLarge:
            return "cannot add " + path + ": the payload would unpack to more than " + Number(facts.limit) + " bytes";
        case FailureKind::TooManyFolderVisits:
            return "stopped at the folder " + path + ": the walk has entered folders it had walked already " +
                   Number(facts.limit) +
                   " times; links that lead into the same folders again and again can make a tree look endless";
        case FailureKind::OutOfMemory:
            // Out of memory is told in three shapes. A failed allocation already names the bytes
            // asked for and needs no reason. The compressor's facts carry "out of memory" as their
            // error text, which CannotSentence adds. The others have no error text of their own,
            // so the words are added here.
            if (facts.action == Action::Allocate) return "cannot " + ActionWords(facts);
            if (facts.action == Action::Compress) return CannotSentence(facts);
            return "cannot " + ActionWords(facts) + ": out of memory";
        case FailureKind::ImageBusy:
            // Here the trouble is the temporary file itself and no other run is claimed, so the
            // image path is left out.
            if (facts.action == Action::CreateTemporary) {
                return "cannot take the temporary file " + Quoted(facts.other) + ": it keeps being replaced";
            }
            return "another run is writing the image " + path + ": its temporary file " + Quoted(facts.other) +
                   " is in use";
        case FailureKind::ImageNotFile:
            if (facts.fileType == FileType::Folder) return "the image path " + path + " names a folder, not a file";
            return "the image path " + path + " names something that is not a file";
        case FailureKind::LeftoverTemporary:
            // A non-empty `other` means the leftover leads to a file that must be left alone;
            // LeftoverLeadsElsewhere fills it in. With `other` empty, the action and the system's
            // words tell the whole story.
            if (!facts.other.empty()) {
                return "cannot remove the leftover temporary file " + path + ": it leads to " + Quoted(facts.other) +
                       ", which is not this run's to remove";
            }
            return CannotSentence(facts);
        case FailureKind::VersionEntryClash:
            // Two clashes share this kind: an entry whose path runs through "./user_ver" as if it
            // were a folder, and one that lands on that very path. `belowEntry` picks between
            // them.
            return "cannot pack " + path + ": its entry " + Quoted(facts.entryName) +
                   (facts.belowEntry ? " would need a folder where the version entry \"./user_ver\" is"
                                     : " would unpack onto the version entry \"./user_ver\"");
        case FailureKind::SameEntryPath:
            // `subject` and `otherEntryName` belong to the earlier source, `other` and `entryName`
            // to the later one. When the two names differ, printing `otherEntryName` first keeps
            // them in the same order as the sources before them. Equal names are shown once.
            return BothSources(facts.subject, facts.other) + ": " +
                   (facts.entryName == facts.otherEntryName
                        ? "both would be the entry " + Quoted(facts.entryName)
                        : "their entries " + Quoted(facts.otherEntryName) + " and " + Quoted(facts.entryName) +
                              " would unpack to the same path") +
                   ", and unpacking keeps only one";
        case FailureKind::EntryBelowFile:
            // For the file "x" packed as "data" and "y" packed as "data/y", this says: cannot pack
            // both "x" and "y": "x" would be the file "data", but the entry "data/y" of "y" needs
            // a folder there. `otherCameFirst` swaps only the opening pair; the explanation always
            // starts from the file.
            return (facts.otherCameFirst ? BothSources(facts.other, facts.subject)
                                         : BothSources(facts.subject, facts.other)) +
                   ": " + path + " would be the file " + Quoted(facts.entryName) + ", but the entry " +
                   Quoted(facts.otherEntryName) + " of " + Quoted(facts.other) + " needs a folder there";
        case FailureKind::ImageIsSource:
            // With no image path recorded, the source is simply called the image being replaced.
            // Otherwise both are named, as the two texts may differ though they mean one file.
            if (facts.other.empty()) return "the source file " + path + " is the image being replaced";
            return "the image path " + Quoted(facts.other) + " names the source file " + path +
                   ": the image would replace it";
        case FailureKind::PayloadUnreadable:
            // The reason is added without a test, so the caller must supply one, or the sentence
            // ends in a bare colon. The digest case below has the same need.
            return "cannot read the payload of the image " + path + ": " + facts.error.text;
        case FailureKind::Digest:
            return "cannot compute a SHA-256 digest: " + facts.error.text;
        case FailureKind::ImageTooLarge:
            return "cannot write the image " + path + ": the compressed payload reached " + Number(facts.length) +
                   " bytes, and an image holds at most " + Number(facts.limit) + " bytes, header and trailer included";
        case FailureKind::ListHeader:
            return "the release list " + path + " does not begin with the line \"zandrel-list 1\"";
        case FailureKind::ListNotUtf8:
            return ListLine(facts) + " is not UTF-8";
        case FailureKind::ListUnknownLine:
            return ListLine(facts) + " begins with " + Quoted(facts.entryName) +
                   ", which is none of image, version, folder, file";
        case FailureKind::ListBadEscape:
            return ListLine(facts) + " holds the escape " + Quoted(facts.entryName) +
                   "; a value writes \\\\ or \\xHH, and no \\x00";
        case FailureKind::ListControlCharacter:
            // Unlike the other list kinds, this one shows `entryName` without quotes: it holds a
            // written form of the byte, passed in by the caller, and not a piece of the list's
            // text.
            return ListLine(facts) + " holds the control character " + facts.entryName + "; a value writes it as \\xHH";
        case FailureKind::ListRepeatedLine:
            return ListLine(facts) + " is a second " + Quoted(facts.entryName) + " line";
        case FailureKind::ListEmptyPath:
            return ListLine(facts) + " is a " + Quoted(facts.entryName) + " line without a path";
        // For all these kinds the action already says what went wrong. The kind adds nothing to
        // the wording, so a new kind of plain system failure can join this group.
        case FailureKind::ReplaceList:
        case FailureKind::ReadFile:
        case FailureKind::OpenFile:
        case FailureKind::ListFolder:
        case FailureKind::AddToArchive:
        case FailureKind::CreateTemporary:
        case FailureKind::WriteTemporary:
        case FailureKind::Compress:
        case FailureKind::OpenImage:
        case FailureKind::WriteImage:
        case FailureKind::ReplaceImage:
        case FailureKind::RemoveTemporary:
        case FailureKind::CloseFile:
            return CannotSentence(facts);
    }
    return "failed";
}

// " (while adding …)": what the payload writer was doing when its output failed.
std::string StepWords(const ArchiveStep& step) {
    // The steps are worded to follow "while", so they use the "-ing" form, unlike ActionWords. Any
    // action other than the three named is told as finishing, so a new step needs its own case to
    // be told apart.
    switch (step.action) {
        case Action::AddEntry:
            return "adding " + Quoted(step.source) + " as " + Quoted(step.entryName);
        case Action::WriteEntry:
            return "writing " + Quoted(step.source);
        case Action::StartArchive:
            return "starting it";
        default:
            return "finishing it";
    }
}

}  // namespace

std::string FailureMessage(const FailureFacts& facts) {
    std::string message = Sentence(facts);
    // `during` is present only when a step was recorded. The step comes last, in brackets, after
    // the system's reason.
    if (facts.during) message += " (while " + StepWords(*facts.during) + ")";
    return message;
}

std::string Status::message() const {
    // A status that is Ok gives an empty text, so an empty message must not be printed as if it
    // were a failure.
    if (state_ == State::Ok) return {};
    if (state_ == State::Cancelled) return "cancelled";
    std::string told = FailureMessage(facts_);
    // A second failure is told after the first, joined by "; ", so the one that came first keeps
    // its place at the front. Each part goes through FailureMessage and can carry its own step.
    if (following_) told += "; " + FailureMessage(*following_);
    return told;
}

namespace {

FailureFacts Facts(FailureKind kind, std::string subject = {}) {
    return FailureFacts(kind, std::move(subject));
}

}  // namespace

// The general way in for failures told as "cannot <action>: <reason>". The kind should be one
// whose case in Sentence uses the action; with a kind such as NotFolder, the action and error
// would be kept but not shown.
Status Failure::System(FailureKind kind, Action action, std::string path, SystemError error) {
    FailureFacts facts(kind, std::move(path), std::move(error));
    facts.action = action;
    return Status::Failed(std::move(facts));
}

Status Failure::NoImagePath() {
    return Status::Failed(Facts(FailureKind::NoImagePath));
}

Status Failure::NoArchivePath() {
    return Status::Failed(Facts(FailureKind::NoArchivePath));
}

Status Failure::PayloadUnreadable(std::string imagePath, std::string reason) {
    // The reason is plain words from the caller, put where a system error would go, so Sentence
    // finds it in `error.text`.
    return Status::Failed(FailureFacts(FailureKind::PayloadUnreadable, std::move(imagePath), std::move(reason)));
}

Status Failure::PathTooLong(std::string path, std::int64_t length, std::int64_t limit, bool viaLink) {
    FailureFacts facts = Facts(FailureKind::PathTooLong, std::move(path));
    // Otherwise the action keeps its default, and Sentence speaks of the image path itself.
    if (viaLink) facts.action = Action::FollowImageLinks;
    facts.length = length;
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

Status Failure::VersionTextTooLong(std::int64_t length, std::int64_t limit) {
    FailureFacts facts = Facts(FailureKind::VersionTextTooLong);
    facts.length = length;
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

Status Failure::VersionNumberCount(std::int64_t count) {
    FailureFacts facts = Facts(FailureKind::VersionNumberCount);
    facts.count = count;
    return Status::Failed(std::move(facts));
}

Status Failure::NotRegularFile(std::string path, FileType type) {
    FailureFacts facts = Facts(FailureKind::NotRegularFile, std::move(path));
    facts.fileType = type;
    return Status::Failed(std::move(facts));
}

Status Failure::NotFolder(std::string path) {
    return Status::Failed(Facts(FailureKind::NotFolder, std::move(path)));
}

Status Failure::FileGrew(std::string path, std::int64_t sizeWhenAdded) {
    FailureFacts facts = Facts(FailureKind::FileGrew, std::move(path));
    facts.sizeWhenAdded = sizeWhenAdded;
    return Status::Failed(std::move(facts));
}

// Both sizes are kept because the sentence sets one against the other: "it had 500 bytes, but only
// 320 could be read".
Status Failure::FileShrank(std::string path, std::int64_t sizeWhenAdded, std::int64_t bytesRead) {
    FailureFacts facts = Facts(FailureKind::FileShrank, std::move(path));
    facts.sizeWhenAdded = sizeWhenAdded;
    facts.bytesRead = bytesRead;
    return Status::Failed(std::move(facts));
}

Status Failure::FileChanged(std::string path, ChangedMark changed) {
    FailureFacts facts = Facts(FailureKind::FileChanged, std::move(path));
    facts.changed = changed;
    return Status::Failed(std::move(facts));
}

Status Failure::PackingItself(std::string path) {
    return Status::Failed(Facts(FailureKind::PackingItself, std::move(path)));
}

// `path` is where the walk stopped, and `inFolder` says whether to call it a folder. The action
// serves only as that mark here; no listing need have failed.
Status Failure::TooManyFilesInWalk(std::string path, std::int64_t limit, bool inFolder) {
    FailureFacts facts = Facts(FailureKind::TooManyFiles, std::move(path));
    if (inFolder) facts.action = Action::ListFolder;
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

// The first file left out becomes the subject and stays readable in the facts, but the sentence
// names only the archive, the count and the limit. The action set here is what selects that
// wording.
Status Failure::TooManyFiles(std::string firstLeftOut, std::int64_t limit, std::string archivePath,
                             std::int64_t count) {
    FailureFacts facts = Facts(FailureKind::TooManyFiles, std::move(firstLeftOut));
    facts.action = Action::WriteArchive;
    facts.other = std::move(archivePath);
    facts.limit = limit;
    facts.count = count;
    return Status::Failed(std::move(facts));
}

// The subject is the archive and not one of the files, as it is the total of all names that passes
// the limit.
Status Failure::NamesTooLong(std::string archivePath, std::int64_t nameBytes, std::int64_t limit) {
    FailureFacts facts = Facts(FailureKind::NamesTooLong, std::move(archivePath));
    facts.length = nameBytes;
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

Status Failure::PayloadTooLarge(std::string path, std::int64_t limit) {
    FailureFacts facts = Facts(FailureKind::PayloadTooLarge, std::move(path));
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

Status Failure::TooManyFolderVisits(std::string folder, std::int64_t limit) {
    FailureFacts facts = Facts(FailureKind::TooManyFolderVisits, std::move(folder));
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

Status Failure::NameNotUnicode(std::string folder, std::string name) {
    // Said as the listing's own reason, after the folder it stops.
    FailureFacts facts(FailureKind::ListFolder, std::move(folder),
                       "the name " + Quoted(name) + " in it is not valid Unicode");
    facts.action = Action::ListFolder;
    // The bare name is kept as well as the quoted one in the reason, so it can be had without
    // taking the sentence apart.
    facts.other = std::move(name);
    return Status::Failed(std::move(facts));
}

Status Failure::ShortArchiveWrite(std::string path, std::int64_t taken, std::int64_t given) {
    // The library's part of the story, as its own words would tell it.
    FailureFacts facts(FailureKind::AddToArchive, std::move(path),
                       "only " + Number(taken) + " of " + Number(given) + " bytes taken");
    // The kind falls to CannotSentence, which gives, for 10 of 4096 bytes: cannot write "a" into
    // the payload archive: only 10 of 4096 bytes taken. The two numbers are also stored as
    // numbers, `length` for what was offered and `count` for what was accepted.
    facts.action = Action::WriteEntry;
    facts.length = given;
    facts.count = taken;
    return Status::Failed(std::move(facts));
}

Status Failure::Compress(std::string reason) {
    // The path is empty because the phrase for this action names no file.
    return System(FailureKind::Compress, Action::Compress, {}, std::move(reason));
}

Status Failure::Digest(std::string reason) {
    return Status::Failed(FailureFacts(FailureKind::Digest, {}, std::move(reason)));
}

// `bytes` shows up only for Action::Allocate; for any other action it is stored but not told.
Status Failure::OutOfMemory(Action action, std::string path, std::int64_t bytes) {
    FailureFacts facts = Facts(FailureKind::OutOfMemory, std::move(path));
    facts.action = action;
    facts.length = bytes;
    // The compressor says so as its own reason.
    if (action == Action::Compress) facts.error = SystemError("out of memory");
    return Status::Failed(std::move(facts));
}

// With Action::CreateTemporary the message says that the temporary file keeps being replaced; any
// other action blames another run that is writing the image.
Status Failure::ImageBusy(Action action, std::string imagePath, std::string temporaryPath) {
    FailureFacts facts = Facts(FailureKind::ImageBusy, std::move(imagePath));
    facts.action = action;
    facts.other = std::move(temporaryPath);
    return Status::Failed(std::move(facts));
}

// Only FileType::Folder gets a word of its own in the sentence; every other type reads as
// "something that is not a file".
Status Failure::ImageNotFile(std::string path, FileType type) {
    FailureFacts facts = Facts(FailureKind::ImageNotFile, std::move(path));
    facts.fileType = type;
    return Status::Failed(std::move(facts));
}

Status Failure::ReplaceImage(std::string imagePath, std::string temporaryPath, SystemError error) {
    FailureFacts facts(FailureKind::ReplaceImage, std::move(imagePath), std::move(error));
    facts.action = Action::MoveImage;
    facts.other = std::move(temporaryPath);
    return Status::Failed(std::move(facts));
}

// `reached` must not be empty, since Sentence tells this case from a plain failed removal by that
// field alone.
Status Failure::LeftoverLeadsElsewhere(std::string path, std::string reached) {
    FailureFacts facts = Facts(FailureKind::LeftoverTemporary, std::move(path));
    facts.action = Action::RemoveLeftover;
    facts.other = std::move(reached);
    return Status::Failed(std::move(facts));
}

Status Failure::VersionEntryClash(std::string source, std::string entryName, bool belowEntry) {
    FailureFacts facts = Facts(FailureKind::VersionEntryClash, std::move(source));
    facts.entryName = std::move(entryName);
    facts.belowEntry = belowEntry;
    return Status::Failed(std::move(facts));
}

// The sources must come in the order they were listed, because the sentence repeats that order.
Status Failure::SameEntryPath(std::string firstSource, std::string firstName, std::string laterSource,
                              std::string laterName) {
    FailureFacts facts = Facts(FailureKind::SameEntryPath, std::move(firstSource));
    facts.other = std::move(laterSource);
    // The name the dialog says is the later one's.
    facts.entryName = std::move(laterName);
    // The earlier source's name goes into `otherEntryName` although its path is the subject, so
    // here the two "other" fields belong to different sources. Sentence relies on this crossing.
    facts.otherEntryName = std::move(firstName);
    return Status::Failed(std::move(facts));
}

// The file is the subject whichever source came first, and each name stays with its own path,
// unlike in SameEntryPath. The listed order survives only in `belowCameFirst`.
Status Failure::EntryBelowFile(std::string fileSource, std::string fileName, std::string belowSource,
                               std::string belowName, bool belowCameFirst) {
    FailureFacts facts = Facts(FailureKind::EntryBelowFile, std::move(fileSource));
    facts.entryName = std::move(fileName);
    facts.other = std::move(belowSource);
    facts.otherEntryName = std::move(belowName);
    facts.otherCameFirst = belowCameFirst;
    facts.belowEntry = true;
    return Status::Failed(std::move(facts));
}

// An empty `imagePath` is allowed and chooses the shorter sentence.
Status Failure::ImageIsSource(std::string source, std::string imagePath) {
    FailureFacts facts = Facts(FailureKind::ImageIsSource, std::move(source));
    facts.other = std::move(imagePath);
    return Status::Failed(std::move(facts));
}

// `reached` is the size of the compressed payload alone, while `limit` is for the whole image with
// header and trailer, so `reached` may be below `limit`.
Status Failure::ImageTooLarge(std::string imagePath, std::int64_t reached, std::int64_t limit) {
    FailureFacts facts = Facts(FailureKind::ImageTooLarge, std::move(imagePath));
    facts.length = reached;
    facts.limit = limit;
    return Status::Failed(std::move(facts));
}

namespace {

// Shared by the list failures so that all keep the line in `count` and the offending piece in
// `entryName`. That piece is a keyword, an escape or a byte's text, depending on the kind, and is
// empty where the sentence shows none.
FailureFacts ListLineFacts(FailureKind kind, std::string listPath, std::int64_t line, std::string word) {
    FailureFacts facts = Facts(kind, std::move(listPath));
    facts.count = line;
    facts.entryName = std::move(word);
    return facts;
}

}  // namespace

Status Failure::ListHeader(std::string listPath) {
    // The header can only be the first line, so the number is fixed. The sentence speaks of how
    // the list begins and does not print it.
    return Status::Failed(ListLineFacts(FailureKind::ListHeader, std::move(listPath), 1, {}));
}

Status Failure::ListNotUtf8(std::string listPath, std::int64_t line) {
    return Status::Failed(ListLineFacts(FailureKind::ListNotUtf8, std::move(listPath), line, {}));
}

Status Failure::ListUnknownLine(std::string listPath, std::int64_t line, std::string word) {
    return Status::Failed(ListLineFacts(FailureKind::ListUnknownLine, std::move(listPath), line, std::move(word)));
}

Status Failure::ListBadEscape(std::string listPath, std::int64_t line, std::string escape) {
    return Status::Failed(ListLineFacts(FailureKind::ListBadEscape, std::move(listPath), line, std::move(escape)));
}

Status Failure::ListControlCharacter(std::string listPath, std::int64_t line, std::string byteText) {
    return Status::Failed(
        ListLineFacts(FailureKind::ListControlCharacter, std::move(listPath), line, std::move(byteText)));
}

Status Failure::ListRepeatedLine(std::string listPath, std::int64_t line, std::string keyword) {
    return Status::Failed(ListLineFacts(FailureKind::ListRepeatedLine, std::move(listPath), line, std::move(keyword)));
}

Status Failure::ListEmptyPath(std::string listPath, std::int64_t line, std::string keyword) {
    return Status::Failed(ListLineFacts(FailureKind::ListEmptyPath, std::move(listPath), line, std::move(keyword)));
}

// Uses the image's move action because its phrase names just the two paths: "cannot move
// "list.tmp" to "list"". The kind is what tells a list from an image.
Status Failure::ReplaceList(std::string listPath, std::string temporaryPath, SystemError error) {
    FailureFacts facts(FailureKind::ReplaceList, std::move(listPath), std::move(error));
    facts.action = Action::MoveImage;
    facts.other = std::move(temporaryPath);
    return Status::Failed(std::move(facts));
}

}  // namespace zandrel
