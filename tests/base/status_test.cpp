/*
 * Pins how Status tells success, a stop and a failure apart, and the exact English a failure
 * produces. A failure is looked at two ways: message() as finished text, and facts() as the
 * separate values from which FailureMessage builds that text. The StatusTest cases cover the
 * states and how During and FollowedBy add to a failure; the FailureMessageTest cases run the
 * factories through a table of sentences and then check the named values. Comparisons are literal,
 * so a changed word, quote or comma fails here.
 */
#include "base/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {

namespace {

// Each state answers yes to exactly one of the three questions. So !ok() does not mean failed():
// code that reports errors has to ask failed(), as the Generate command does, or an operator's
// stop would be shown as an error.
TEST(StatusTest, ThreeStatesAndAStopIsNoFailure) {
    const Status ok = Status::Ok();
    EXPECT_TRUE(ok.ok());
    EXPECT_FALSE(ok.cancelled());
    EXPECT_FALSE(ok.failed());

    const Status stopped = Status::Cancelled();
    EXPECT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.cancelled());
    EXPECT_FALSE(stopped.failed());

    const Status failed = Failure::NoImagePath();
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.cancelled());
    EXPECT_TRUE(failed.failed());
    // The kind lets a caller tell failures apart without searching the message text.
    EXPECT_EQ(failed.facts().kind, FailureKind::NoImagePath);
}

// What the payload writer was doing is said after the output's own failure;
// a stop stays a stop.
TEST(StatusTest, StepIsSaidAfterTheFailure) {
    // Kind and action are separate: the kind classes the failure, while the action chooses the
    // wording. WriteTemporary with WriteArchive says "cannot write the payload archive", and the
    // same kind with ReleaseArchive, in the table further down, says "cannot release" it. The last
    // argument is the system's reason, put after the colon.
    const Status full = Failure::System(FailureKind::WriteTemporary, Action::WriteArchive, "/o/t", "No space");
    // A step carries as many pieces as its action needs: AddEntry has a source path and an entry
    // name, WriteEntry just the path, StartArchive and FinishArchive neither. The bracketed words
    // at the end of each message vary accordingly.
    const struct {
        ArchiveStep step;
        std::string message;
    } cases[] = {
        {{Action::AddEntry, "/s/x", "x"},
         "cannot write the payload archive \"/o/t\": No space (while adding \"/s/x\" as \"x\")"},
        {{Action::WriteEntry, "/s/x"}, "cannot write the payload archive \"/o/t\": No space (while writing \"/s/x\")"},
        {{Action::StartArchive}, "cannot write the payload archive \"/o/t\": No space (while starting it)"},
        {{Action::FinishArchive}, "cannot write the payload archive \"/o/t\": No space (while finishing it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // During returns a new status and leaves `full` as it was. If it changed the original, the
        // second row's message would also contain the first row's step.
        const Status told = full.During(c.step);
        EXPECT_EQ(told.message(), c.message);
        // The step adds words but does not replace the cause, so the failure keeps its kind.
        EXPECT_EQ(told.facts().kind, FailureKind::WriteTemporary);
    }
    // A stop that arrives while the archive is being finished must not turn into a failure by
    // gaining a step, since callers would then report it as one.
    EXPECT_TRUE(Status::Cancelled().During({Action::FinishArchive}).cancelled());
}

TEST(StatusTest, FailureFollowedByCleanupTellsBoth) {
    // The failure that ended the work comes first and the failed cleanup second, joined by "; ".
    // The order matters to the reader: the first part is the cause, the second says that a
    // temporary file was left behind.
    const Status both = Failure::FileGrew("/s/a", 4).FollowedBy(
        Failure::System(FailureKind::RemoveTemporary, Action::RemoveTemporary, "/o/itmp~", SystemError("Read-only")));
    EXPECT_TRUE(both.failed());
    EXPECT_EQ(both.message(),
              "\"/s/a\" grew while it was being packed: it had 4 bytes, but more could be read; "
              "cannot remove the temporary file \"/o/itmp~\": Read-only");
    // ASSERT ends the test here when there are no following facts; EXPECT would go on to
    // dereference an empty optional on the next line.
    ASSERT_TRUE(both.followingFacts().has_value());
    EXPECT_EQ(both.followingFacts()->kind, FailureKind::RemoveTemporary);
}

// Builds by hand a failure that needs more pieces than Failure::System is given in these tests:
// the source as subject, the entry name, the archive as `other`, and the system's reason. All four
// appear in the expected sentence: cannot add "/s/x" as "x" to the payload archive "/o/t":
// Pathname too long.
FailureFacts ArchiveEntryFacts() {
    FailureFacts facts(FailureKind::AddToArchive, "/s/x", "Pathname too long");
    facts.action = Action::AddEntry;
    facts.entryName = "x";
    facts.other = "/o/t";
    return facts;
}

// The catalog's English, word for word as the command-line tool has always
// printed it: scripts read these lines.
TEST(FailureMessageTest, EachFactorySaysItsSentence) {
    // Rows that share a factory cover its variants. An empty system text leaves out the colon and
    // reason, as for ReleaseArchive. NotRegularFile names a file type when given one. The last
    // flag of PathTooLong says that the path is a link's target. SameEntryPath says "twice" when
    // both sources are the same path. The last flag of EntryBelowFile swaps the order of the two
    // paths at the front, but "/f/cfg" stays the file in both rows. Limits such as 999 or 77 are
    // the test's own figures, printed as passed.
    const struct {
        Status status;
        std::string message;
    } cases[] = {
        {Failure::System(FailureKind::ReadFile, Action::ReadSize, "/a/b", "No such file"),
         "cannot read the size of \"/a/b\": No such file"},
        {Failure::System(FailureKind::OpenFile, Action::Open, "/a/b", "Denied"), "cannot open \"/a/b\": Denied"},
        {Failure::System(FailureKind::ListFolder, Action::ListFolder, "/d", "Denied"),
         "cannot list the folder \"/d\": Denied"},
        {Failure::System(FailureKind::OpenImage, Action::OpenImageForWriting, "/o/i", "Permission denied"),
         "cannot open the image file \"/o/i\" for writing: Permission denied"},
        {Failure::System(FailureKind::OpenImage, Action::FollowImageLinks, "/o/i", "Too many levels"),
         "cannot follow the links of the image path \"/o/i\": Too many levels"},
        {Failure::System(FailureKind::LeftoverTemporary, Action::ExamineLeftover, "/o/itmp~", "x"),
         "cannot examine the leftover temporary file \"/o/itmp~\": x"},
        {Failure::System(FailureKind::WriteImage, Action::WriteToDisk, "/o/itmp~", "EIO"),
         "cannot write to the disk \"/o/itmp~\": EIO"},
        {Failure::System(FailureKind::WriteImage, Action::WriteImageHeaderInto, "/o/itmp~", "EIO"),
         "cannot write the image header into \"/o/itmp~\": EIO"},
        {Failure::System(FailureKind::WriteTemporary, Action::ReleaseArchive, "/o/t", {}),
         "cannot release the payload archive \"/o/t\""},
        {Failure::System(FailureKind::CreateTemporary, Action::UseTemporary, "/o/t", {}),
         "cannot use the temporary file \"/o/t\""},
        {Status::Failed(ArchiveEntryFacts()),
         "cannot add \"/s/x\" as \"x\" to the payload archive \"/o/t\": Pathname too long"},
        {Failure::NoImagePath(), "no image path given"},
        {Failure::NoArchivePath(), "cannot create the payload archive: no path given"},
        {Failure::PayloadUnreadable("/i.bin", "entry 3: Damaged tar archive"),
         "cannot read the payload of the image \"/i.bin\": entry 3: Damaged tar archive"},
        {Failure::PathTooLong("/x", 300, 251),
         "the image path \"/x\" is 300 bytes long; at most 251 bytes are possible, as the temporary path adds "
         "\"tmp~\""},
        {Failure::PathTooLong("/x", 300, 251, true),
         "the file the image path links to \"/x\" is 300 bytes long; at most 251 bytes are possible, as the "
         "temporary path adds \"tmp~\""},
        {Failure::VersionTextTooLong(5000, 4096),
         "the version text is 5000 bytes long; at most 4096 bytes are possible"},
        {Failure::VersionNumberCount(3), "expected four version numbers or none, got 3"},
        {Failure::NotRegularFile("/p"), "\"/p\" is not a regular file"},
        {Failure::NotRegularFile("/p", FileType::Fifo), "\"/p\" is a FIFO, not a regular file"},
        {Failure::NotRegularFile("/p", FileType::Pipe), "\"/p\" is a pipe, not a regular file"},
        {Failure::NotRegularFile("/p", FileType::Something), "\"/p\" is something other, not a regular file"},
        {Failure::NotFolder("/p"), "\"/p\" is not a folder"},
        {Failure::FileShrank("/f", 10, 4),
         "\"/f\" shrank while it was being packed: it had 10 bytes, but only 4 could be read"},
        {Failure::FileChanged("/f", ChangedMark::ModificationTime),
         "\"/f\" changed while it was being packed: its modification time is not what it was when reading began, "
         "so what was read may mix old and new bytes"},
        {Failure::PackingItself("/t"), "\"/t\" is the payload archive being written; it cannot be packed"},
        {Failure::TooManyFilesInWalk("/d", 1000, true),
         "stopped at the folder \"/d\": the sources hold more than 1000 files, more than one image can hold"},
        {Failure::TooManyFilesInWalk("/d/a", 1000, false),
         "stopped at \"/d/a\": the sources hold more than 1000 files, more than one image can hold"},
        {Failure::TooManyFiles("/s/x", 999, "/o/t", 1200),
         "cannot write the payload archive \"/o/t\": 1200 files are more than an image holds (999)"},
        {Failure::NamesTooLong("/o/t", 5000, 4000),
         "cannot write the payload archive \"/o/t\": the names of the files take 5000 bytes, more than an image "
         "holds (4000)"},
        {Failure::PayloadTooLarge("/s/x", 77), "cannot add \"/s/x\": the payload would unpack to more than 77 bytes"},
        {Failure::TooManyFolderVisits("/d", 100),
         "stopped at the folder \"/d\": the walk has entered folders it had walked already 100 times; links that "
         "lead into the same folders again and again can make a tree look endless"},
        {Failure::NameNotUnicode("D:\\d", "a\\xED\\xA0\\x80"),
         "cannot list the folder \"D:\\d\": the name \"a\\xED\\xA0\\x80\" in it is not valid Unicode"},
        {Failure::ShortArchiveWrite("/s/x", 3, 8),
         "cannot write \"/s/x\" into the payload archive: only 3 of 8 bytes taken"},
        {Failure::Compress("zlib error -2"), "cannot compress the payload archive: zlib error -2"},
        {Failure::Digest("BCryptHashData: NTSTATUS 0xC0000008"),
         "cannot compute a SHA-256 digest: BCryptHashData: NTSTATUS 0xC0000008"},
        {Failure::OutOfMemory(Action::Compress), "cannot compress the payload archive: out of memory"},
        {Failure::OutOfMemory(Action::AddEntry, "/s/x"), "cannot add \"/s/x\" to the payload archive: out of memory"},
        {Failure::OutOfMemory(Action::CreateArchive, "/o/t"),
         "cannot create the payload archive \"/o/t\": out of memory"},
        {Failure::OutOfMemory(Action::Allocate, "/i.bin", 192), "cannot allocate 192 bytes to read \"/i.bin\""},
        {Failure::ImageBusy(Action::LockTemporary, "/o/i", "/o/itmp~"),
         "another run is writing the image \"/o/i\": its temporary file \"/o/itmp~\" is in use"},
        {Failure::ImageBusy(Action::CreateTemporary, "/o/i", "/o/itmp~"),
         "cannot take the temporary file \"/o/itmp~\": it keeps being replaced"},
        {Failure::ImageNotFile("/o/i"), "the image path \"/o/i\" names something that is not a file"},
        {Failure::ImageNotFile("/o/i", FileType::Folder), "the image path \"/o/i\" names a folder, not a file"},
        {Failure::ReplaceImage("/o/i", "/o/itmp~", "Busy"), "cannot move \"/o/itmp~\" to \"/o/i\": Busy"},
        {Failure::LeftoverLeadsElsewhere("/o/itmp~", "/else"),
         "cannot remove the leftover temporary file \"/o/itmp~\": it leads to \"/else\", which is not this run's "
         "to remove"},
        {Failure::VersionEntryClash("/s/user_ver", "user_ver", false),
         "cannot pack \"/s/user_ver\": its entry \"user_ver\" would unpack onto the version entry \"./user_ver\""},
        {Failure::VersionEntryClash("/s/user_ver", "user_ver/a", true),
         "cannot pack \"/s/user_ver\": its entry \"user_ver/a\" would need a folder where the version entry "
         "\"./user_ver\" is"},
        {Failure::SameEntryPath("/a/x", "x", "/b/x", "x"),
         "cannot pack both \"/a/x\" and \"/b/x\": both would be the entry \"x\", and unpacking keeps only one"},
        {Failure::SameEntryPath("/a/x", "x", "/a/x", "./x"),
         "cannot pack \"/a/x\" twice: their entries \"x\" and \"./x\" would unpack to the same path, and "
         "unpacking keeps only one"},
        {Failure::EntryBelowFile("/f/cfg", "cfg", "/d/cfg/a", "cfg/a", false),
         "cannot pack both \"/f/cfg\" and \"/d/cfg/a\": \"/f/cfg\" would be the file \"cfg\", but the entry "
         "\"cfg/a\" of \"/d/cfg/a\" needs a folder there"},
        {Failure::EntryBelowFile("/f/cfg", "cfg", "/d/cfg/a", "cfg/a", true),
         "cannot pack both \"/d/cfg/a\" and \"/f/cfg\": \"/f/cfg\" would be the file \"cfg\", but the entry "
         "\"cfg/a\" of \"/d/cfg/a\" needs a folder there"},
        {Failure::ImageIsSource("/s/a"), "the source file \"/s/a\" is the image being replaced"},
        {Failure::ImageIsSource("/s/a", "/o/i"),
         "the image path \"/o/i\" names the source file \"/s/a\": the image would replace it"},
        {Failure::ListHeader("/r.zlist"),
         "the release list \"/r.zlist\" does not begin with the line \"zandrel-list 1\""},
        {Failure::ListNotUtf8("/r.zlist", 3), "line 3 of the release list \"/r.zlist\" is not UTF-8"},
        {Failure::ListUnknownLine("/r.zlist", 4, "files"),
         "line 4 of the release list \"/r.zlist\" begins with \"files\", which is none of image, version, folder, "
         "file"},
        {Failure::ListBadEscape("/r.zlist", 5, "\\q"),
         "line 5 of the release list \"/r.zlist\" holds the escape \"\\q\"; a value writes \\\\ or \\xHH, and no "
         "\\x00"},
        {Failure::ListControlCharacter("/r.zlist", 6, "\\x09"),
         "line 6 of the release list \"/r.zlist\" holds the control character \\x09; a value writes it as \\xHH"},
        {Failure::ListRepeatedLine("/r.zlist", 7, "image"),
         "line 7 of the release list \"/r.zlist\" is a second \"image\" line"},
        {Failure::ListEmptyPath("/r.zlist", 8, "folder"),
         "line 8 of the release list \"/r.zlist\" is a \"folder\" line without a path"},
        {Failure::ReplaceList("/r.zlist", "/r.zlisttmp~", "Is a directory"),
         "cannot move \"/r.zlisttmp~\" to \"/r.zlist\": Is a directory"},
        {Failure::ImageTooLarge("/o/i", 2000, 1000),
         "cannot write the image \"/o/i\": the compressed payload reached 2000 bytes, and an image holds at most "
         "1000 bytes, header and trailer included"},
    };
    // To cover a new factory or variant, add a row with its full sentence; the loop needs no
    // change. Text in the table is C++-escaped, so "\\q" there stands for the two characters \q.
    for (const auto& c : cases) {
        // All rows fail at the same source lines, so the trace is what tells which one it was.
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(c.status.failed());
        EXPECT_EQ(c.status.message(), c.message);
        // The facts alone must give the same sentence as the status. None of these rows carries a
        // step or a following failure, so there is nothing else for message() to add.
        EXPECT_EQ(FailureMessage(c.status.facts()), c.message);
    }
}

// The sentence's pieces stay facts the dialog can put in its own words.
TEST(FailureMessageTest, FactoriesKeepTheirFiguresByName) {
    // The figures are passed as the size when added, then the bytes read. Swapped, they would
    // still form a readable sentence, "it had 4 bytes, but only 10 could be read", so each is
    // checked under its own name.
    const Status shrank = Failure::FileShrank("/f", 10, 4);
    EXPECT_EQ(shrank.facts().kind, FailureKind::FileShrank);
    EXPECT_EQ(shrank.facts().subject, "/f");
    EXPECT_EQ(shrank.facts().sizeWhenAdded, 10);
    EXPECT_EQ(shrank.facts().bytesRead, 4);

    // The two entry names are spelled differently, "x" and "./x", though they unpack to the same
    // path. That lets the check on entryName show which of the two was kept; equal names would
    // pass either way.
    const Status clash = Failure::SameEntryPath("/a/x", "x", "/b/x", "./x");
    EXPECT_EQ(clash.facts().subject, "/a/x");
    EXPECT_EQ(clash.facts().other, "/b/x");
    EXPECT_EQ(clash.facts().entryName, "./x");  // the name the later source unpacks to

    // The length found and the length allowed are separate numbers, so a dialog can word both
    // itself. The limit leaves room for the four characters of "tmp~": 251 + 4 = 255.
    const Status tooLong = Failure::PathTooLong("/x", 300, 251);
    EXPECT_EQ(tooLong.facts().length, 300);
    EXPECT_EQ(tooLong.facts().limit, 251);
}

}  // namespace

}  // namespace zandrel
