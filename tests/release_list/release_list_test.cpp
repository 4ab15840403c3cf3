/*
 * These tests pin down the release list format and how it is saved to and loaded from disk. The
 * first group works in memory: it formats a list to text, parses text back, and checks both the
 * accepted variations and the exact wording of refusals. The second group does the same through
 * real files in a temporary folder, where a save passes through a sibling file named by appending
 * kTemporarySuffix to the list's path. Parse failures are compared by message, file failures
 * mostly by their recorded kind and subject.
 */
#include "release_list/release_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/temporary_suffix.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

// Stands outside the unnamed namespace because the standard library compares the elements of two
// vectors and finds this operator only by argument-dependent lookup, which does not see into an
// unnamed namespace.
bool operator==(const SourceItem& a, const SourceItem& b) {
    return a.path == b.path && a.kind == b.kind;
}

namespace {

// Texts an operator's paths and versions may hold that a line format could lose.
TEST(ReleaseListTest, HostileTextsSurviveTheRoundTrip) {
    // Each text is valid UTF-8 without a NUL, since the parser refuses anything else. Some would
    // change meaning if written raw: the last one would turn one value into two lines, and the one
    // starting with \x41 would come back as the letter A if its backslash were not doubled.
    const std::vector<std::string> texts = {
        "",
        "/plain/path",
        "D:\\out\\UserApp.bin",
        "\\\\server\\share\\x",
        "trailing\\",
        " leading blank",
        "trailing blank ",
        "  ",
        " ",
        "line\nbreak",
        "cr\rlf\r\n",
        "tab\there",
        "\x01\x1F\x7F",
        "\\x41 is not A",
        "固件/版本 1.0",
        "image /x",
        "emoji \xF0\x9F\x98\x80",
        "folder /y\nfile /z",
    };
    for (const std::string& text : texts) {
        // A failure inside the loop reports the same source line for each text, so the trace tells
        // which one it was.
        SCOPED_TRACE(text);
        ReleaseList list;
        list.imagePath = text;
        list.versionText = text;
        // The empty text gets no items, because a folder or file line without a path is refused,
        // while image and version may be empty.
        if (!text.empty()) list.items = {{text, SourceKind::Directory}, {text, SourceKind::File}};
        const std::string written = FormatReleaseList(list);
        // One line per value, whatever the value holds, and nothing an editor trims.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3 + static_cast<long>(list.items.size()));
        EXPECT_EQ(written.find(" \n"), std::string::npos);
        ReleaseList read;
        ASSERT_TRUE(ParseReleaseList(written, "l.zlist", read).ok()) << written;
        EXPECT_EQ(read.imagePath, list.imagePath);
        EXPECT_EQ(read.versionText, list.versionText);
        EXPECT_EQ(read.items, list.items);
    }
}

TEST(ReleaseListTest, WritesTheDocumentedText) {
    ReleaseList list;
    list.imagePath = "/out/UserApp.bin";
    list.versionText = "1.2.3.4";
    // The second path shows all three escapes: the leading blank becomes \x20, the backslash is
    // doubled, and the newline becomes \x0A with upper case digits.
    list.items = {{"/src/pkg", SourceKind::Directory}, {" a\\b\n", SourceKind::File}};
    EXPECT_EQ(FormatReleaseList(list),
              "zandrel-list 1\n"
              "image /out/UserApp.bin\n"
              "version 1.2.3.4\n"
              "folder /src/pkg\n"
              "file \\x20a\\\\b\\x0A\n");
    // An empty value leaves the bare keyword, with no separating blank after it, so no line ends
    // in a blank.
    EXPECT_EQ(FormatReleaseList(ReleaseList{}), "zandrel-list 1\nimage\nversion\n");
}

// What a person or another system writes: CRLF, a byte order mark, lower
// case escapes, empty lines, no last newline, lines in any order.
TEST(ReleaseListTest, ReadsWhatOtherEditorsWrite) {
    // Exactly one blank separates keyword and value. In "version  1. 2 " the first blank is
    // consumed and the value is " 1. 2 ", with its outer blanks intact.
    const struct {
        const char* name;
        std::string text;
        ReleaseList expected;
    } cases[] = {
        {"crlf",
         "zandrel-list 1\r\nfile C:\\\\a.txt\r\nimage C:\\\\o.bin\r\nversion 1.0.0.1\r\n",
         {"C:\\o.bin", "1.0.0.1", {{"C:\\a.txt", SourceKind::File}}}},
        {"bom, no last newline, empty lines",
         "\xEF\xBB\xBFzandrel-list 1\n\nfolder /d\n\nfile /f",
         {"", "", {{"/d", SourceKind::Directory}, {"/f", SourceKind::File}}}},
        {"lower case escape, keyword alone, blank after it",
         "zandrel-list 1\nimage \nversion\nfolder \\x20x\\x0a\n",
         {"", "", {{" x\n", SourceKind::Directory}}}},
        {"blanks inside and raw ones at the ends are kept", "zandrel-list 1\nversion  1. 2 \n", {"", " 1. 2 ", {}}},
        {"header alone", "zandrel-list 1\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseList read;
        // Parsing must overwrite what the list held before: the cases without an image path expect
        // an empty one, so a surviving "before" fails them.
        read.imagePath = "before";
        ASSERT_TRUE(ParseReleaseList(c.text, "l.zlist", read).ok());
        EXPECT_EQ(read.imagePath, c.expected.imagePath);
        EXPECT_EQ(read.versionText, c.expected.versionText);
        EXPECT_EQ(read.items, c.expected.items);
    }
}

// Every refusal names the list and the line, and leaves the list as it was.
TEST(ReleaseListTest, RefusesWhatIsNoReleaseList) {
    const struct {
        // A std::string, because one case holds a NUL, which would end a plain literal early. That
        // case passes its length by hand: 15 bytes for the header line and 10 for "file /a", the
        // NUL, "b" and the newline make 25, to be recounted if the text changes.
        std::string text;
        std::string message;
    } cases[] = {
        {"", "the release list \"p.zlist\" does not begin with the line \"zandrel-list 1\""},
        {"zandrel-list 2\nimage /x\n", "the release list \"p.zlist\" does not begin with the line \"zandrel-list 1\""},
        {"image /x\n", "the release list \"p.zlist\" does not begin with the line \"zandrel-list 1\""},
        {"\nzandrel-list 1\n", "the release list \"p.zlist\" does not begin with the line \"zandrel-list 1\""},
        {"zandrel-list 1 \n", "the release list \"p.zlist\" does not begin with the line \"zandrel-list 1\""},
        {"zandrel-list 1\nfolder /\xFF\n", "line 2 of the release list \"p.zlist\" is not UTF-8"},
        {"zandrel-list 1\nimage /o\nfile /a\\xC3\n", "line 3 of the release list \"p.zlist\" is not UTF-8"},
        {"zandrel-list 1\nfile /a\\xED\\xA0\\x80\n", "line 2 of the release list \"p.zlist\" is not UTF-8"},
        {"zandrel-list 1\nFolder /d\n",
         "line 2 of the release list \"p.zlist\" begins with \"Folder\", which is none of image, version, folder, "
         "file"},
        {"zandrel-list 1\n folder /d\n",
         "line 2 of the release list \"p.zlist\" begins with \"\", which is none of image, version, folder, file"},
        {"zandrel-list 1\n# note\n",
         "line 2 of the release list \"p.zlist\" begins with \"#\", which is none of image, version, folder, file"},
        {"zandrel-list 1\nfile /a\\n\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\n\"; a value writes \\\\ or \\xHH, and no \\x00"},
        {"zandrel-list 1\nfile /a\\\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\\"; a value writes \\\\ or \\xHH, and no \\x00"},
        {"zandrel-list 1\nfile /a\\x4\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\x4\"; a value writes \\\\ or \\xHH, and no "
         "\\x00"},
        {"zandrel-list 1\nfile /a\\xG1\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\xG1\"; a value writes \\\\ or \\xHH, and no "
         "\\x00"},
        {"zandrel-list 1\nfile /a\\x00b\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\x00\"; a value writes \\\\ or \\xHH, and no "
         "\\x00"},
        {"zandrel-list 1\nfile /a\\\xC3\xA9\n",
         "line 2 of the release list \"p.zlist\" holds the escape \"\\\xC3\xA9\"; a value writes \\\\ or \\xHH, and "
         "no \\x00"},
        {"zandrel-list 1\nfile /a\tb\n",
         "line 2 of the release list \"p.zlist\" holds the control character \\x09; a value writes it as \\xHH"},
        {"zandrel-list 1\nfile /a\rb\n",
         "line 2 of the release list \"p.zlist\" holds the control character \\x0D; a value writes it as \\xHH"},
        {"zandrel-list 1\nfile /a\r\r\n",
         "line 2 of the release list \"p.zlist\" holds the control character \\x0D; a value writes it as \\xHH"},
        {std::string("zandrel-list 1\nfile /a\0b\n", 25),
         "line 2 of the release list \"p.zlist\" holds the control character \\x00; a value writes it as \\xHH"},
        {"zandrel-list 1\nimage /a\nversion 1\nimage /b\n",
         "line 4 of the release list \"p.zlist\" is a second \"image\" line"},
        {"zandrel-list 1\nversion\nversion 1\n", "line 3 of the release list \"p.zlist\" is a second \"version\" line"},
        {"zandrel-list 1\nfolder\n", "line 2 of the release list \"p.zlist\" is a \"folder\" line without a path"},
        {"zandrel-list 1\r\n\r\nfile \r\n", "line 3 of the release list \"p.zlist\" is a \"file\" line without a path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReleaseList list;
        // Some cases fail only after valid lines, such as a second image line following "image
        // /a". These starting values reveal a parser that stores results before the whole text is
        // accepted.
        list.imagePath = "kept";
        list.items = {{"/kept", SourceKind::File}};
        const Status status = ParseReleaseList(c.text, "p.zlist", list);
        ASSERT_TRUE(status.failed());
        EXPECT_EQ(status.message(), c.message);
        EXPECT_EQ(list.imagePath, "kept");
        ASSERT_EQ(list.items.size(), 1u);
    }
}

TEST(ReleaseListFileTest, WritesThroughATemporaryAndReadsBack) {
    TempFolder temp;
    const std::string path = temp.Path("发布.zlist");
    ReleaseList list;
    list.imagePath = temp.Path("o.bin");
    list.versionText = "1.2.3.4";
    list.items = {{temp.Path("pkg"), SourceKind::Directory}};
    ASSERT_TRUE(WriteReleaseList(path, list).ok());
    EXPECT_EQ(ReadBytes(path), FormatReleaseList(list));
    EXPECT_FALSE(PathExists(path + std::string(kTemporarySuffix)));

    // Saving again replaces the whole file.
    list.items.clear();
    // The second text is shorter than the first, so a save that overwrote in place without
    // truncating would leave the old folder line behind.
    ASSERT_TRUE(WriteReleaseList(path, list).ok());
    ReleaseList read;
    ASSERT_TRUE(ReadReleaseList(path, read).ok());
    EXPECT_EQ(read.imagePath, list.imagePath);
    EXPECT_TRUE(read.items.empty());
}

std::filesystem::path FsPath(const std::string& utf8) {
    // A path built from plain char text is read in the native narrow encoding, which on Windows
    // need not be UTF-8. The char8_t string makes the encoding explicit, so the Chinese file name
    // survives.
    return std::u8string(utf8.begin(), utf8.end());
}

// What an earlier save left at the temporary path may be another name of a
// file that is not the list's; a save removes that name and never writes
// through it.
TEST(ReleaseListFileTest, LeftoverTemporaryIsRemovedNeverWritten) {
    TempFolder temp;
    const std::string path = temp.Path("发布.zlist");
    const std::string leftover = path + std::string(kTemporarySuffix);
    const std::string victim = temp.WriteFile("victim.bin", "precious");
    ReleaseList list;
    list.imagePath = temp.Path("o.bin");
    list.versionText = "1.2.3.4";

    // Both names now refer to the same file, so opening the leftover for writing would destroy the
    // content of victim.bin. Only removing that name first keeps "precious" intact.
    std::filesystem::create_hard_link(FsPath(victim), FsPath(leftover));
    ASSERT_TRUE(WriteReleaseList(path, list).ok());
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_EQ(ReadBytes(path), FormatReleaseList(list));
    EXPECT_FALSE(PathExists(leftover));

#ifndef _WIN32
    // Opening a symbolic link for writing follows it to its target, so the same rule is tested for
    // links. The name spells out the temporary suffix; if kTemporarySuffix changes, this literal
    // must follow, or the checks below pass without meeting any leftover.
    temp.MakeSymlink("发布.zlisttmp~", victim);
    // A new version makes the expected text differ from the previous save, so the comparison
    // cannot succeed on the old file.
    list.versionText = "5.6.7.8";
    ASSERT_TRUE(WriteReleaseList(path, list).ok());
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_EQ(ReadBytes(path), FormatReleaseList(list));
    EXPECT_FALSE(PathExists(leftover));
#endif

    // A leftover that cannot be removed fails the save, naming it, and the list stays.
    temp.WriteFile("发布.zlisttmp~/inside", "x");
    // The folder has a file inside, so a plain remove fails on it, unlike on an empty folder. The
    // list passed here is empty and differs from the saved one, so the later comparison shows that
    // the old text stayed.
    const Status refused = WriteReleaseList(path, ReleaseList{});
    EXPECT_EQ(refused.facts().kind, FailureKind::LeftoverTemporary);
    EXPECT_EQ(refused.facts().subject, leftover);
    EXPECT_EQ(ReadBytes(path), FormatReleaseList(list));
    EXPECT_EQ(ReadBytes(temp.Path("发布.zlisttmp~/inside")), "x");
}

// A path as a list's line holds it.
std::string Escaped(std::string path) {
    // Continues two characters on, past the inserted backslash and the original one. In C:\a the
    // match is at 2, the text becomes C:\\a and the search resumes at 4; starting again at 3 would
    // find the same backslash forever.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 2)) {
        path.insert(at, 1, '\\');
    }
    return path;
}

// A path that is not absolute is taken from the list's own folder, as a
// picker would give it, whatever folder the program runs in.
TEST(ReleaseListFileTest, RelativePathsAreTakenFromTheListsFolder) {
    TempFolder temp;
    // The list lies two folders deep so that ".." has somewhere to go: from rel/sub it leads to
    // rel/固件. None of the paths it names is created, so resolving them must not depend on their
    // existence.
    const std::string list = temp.WriteFile("rel/sub/发布.zlist",
                                            "zandrel-list 1\n"
                                            "image out/UserApp.bin\n"
                                            "version 1.2.3.4\n"
                                            "folder pkg/\n"
                                            "file ../固件/./数据.bin\n"
                                            "folder .\n"
                                            "file " +
                                                Escaped(temp.Path("abs/kept")) + "\n");
    ReleaseList read;
    ASSERT_TRUE(ReadReleaseList(list, read).ok());
    EXPECT_EQ(read.imagePath, temp.Path("rel/sub/out/UserApp.bin"));
    EXPECT_EQ(read.versionText, "1.2.3.4");
    // Resolved paths come out normalised: "pkg/" loses its trailing slash, "./" in the middle
    // disappears, and "." becomes the list's folder without a separator at the end. The absolute
    // path is unchanged and the items keep the order of their lines.
    const std::vector<SourceItem> expected = {{temp.Path("rel/sub/pkg"), SourceKind::Directory},
                                              {temp.Path("rel/固件/数据.bin"), SourceKind::File},
                                              {temp.Path("rel/sub"), SourceKind::Directory},
                                              {temp.Path("abs/kept"), SourceKind::File}};
    EXPECT_EQ(read.items, expected);
#ifdef _WIN32
    // Rooted without a drive, as a list written on Linux names its paths: the list's drive.
    const std::string linux = temp.WriteFile("rel/linux.zlist", "zandrel-list 1\nfolder /srv/pkg\n");
    ASSERT_TRUE(ReadReleaseList(linux, read).ok());
    ASSERT_EQ(read.items.size(), 1u);
    // The first two characters of the temporary folder's path are the drive, such as C:, which
    // gives C:\srv\pkg with the slashes turned into backslashes.
    EXPECT_EQ(read.items[0].path, temp.path().substr(0, 2) + "\\srv\\pkg");
#endif
}

TEST(ReleaseListFileTest, FailuresNameThePaths) {
    TempFolder temp;
    ReleaseList list;
    // Reading: nothing there, a folder, a list that is not one.
    const Status missing = ReadReleaseList(temp.Path("none.zlist"), list);
    EXPECT_EQ(missing.facts().kind, FailureKind::OpenFile);
    EXPECT_EQ(missing.facts().subject, temp.Path("none.zlist"));
    const Status folder = ReadReleaseList(temp.MakeFolder("d.zlist"), list);
    // Only failure is checked, not its kind, since systems differ: Linux can open a folder for
    // reading and fail at the first read, while Windows normally refuses the open.
    EXPECT_TRUE(folder.failed());
    // "files" merely starts like a valid keyword, so this also shows that keywords are compared
    // whole.
    const std::string bad = temp.WriteFile("bad.zlist", "zandrel-list 1\nfiles /x\n");
    const Status wrong = ReadReleaseList(bad, list);
    EXPECT_EQ(wrong.facts().kind, FailureKind::ListUnknownLine);
    EXPECT_EQ(wrong.facts().subject, bad);
    // For a parse failure the count carries the number of the offending line, here the one after
    // the header.
    EXPECT_EQ(wrong.facts().count, 2);

    // Writing into a folder that does not exist creates no temporary file.
    const Status unwritable = WriteReleaseList(temp.Path("no/l.zlist"), list);
    // The failure names the temporary path, not the list's, because creating that file is the step
    // that fails.
    EXPECT_EQ(unwritable.facts().kind, FailureKind::CreateTemporary);
    EXPECT_EQ(unwritable.facts().subject, temp.Path("no/l.zlist") + std::string(kTemporarySuffix));

    // A folder at the list's path stays, and the temporary file goes.
    const std::string target = temp.MakeFolder("taken.zlist");
    temp.WriteFile("taken.zlist/x", "x");
    const Status replaced = WriteReleaseList(target, list);
    EXPECT_EQ(replaced.facts().kind, FailureKind::ReplaceList);
    EXPECT_EQ(replaced.facts().subject, target);
    EXPECT_FALSE(PathExists(target + std::string(kTemporarySuffix)));
    EXPECT_EQ(ReadBytes(temp.Path("taken.zlist/x")), "x");
}

}  // namespace
}  // namespace zandrel
