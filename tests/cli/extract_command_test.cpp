/*
 * Runs the `extract` command through RunTool and judges it by exit code, printed text and the
 * folder tree it leaves behind. Images are sealed in memory by Image, written into the test's
 * temporary folder and named by relative paths, which works because the fixture makes that folder
 * the current one. Snapshot turns a tree into a map, so comparing two maps shows whether a run
 * wrote or changed anything. Exit code 0 means a full extraction, 1 a refused image or a forced
 * run that met a problem, and 2 arguments the command could not start with. The last two tests
 * call the entry name checks directly, without an image.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/extract_command.h"
#include "cli/tool_run.h"
#include "cli/zandrel_image_tool.h"
#include "reader/image_bytes.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// File type bits as Unix modes hold them, in octal. They go in the third field of a MemberSpec,
// where regular files are spelled out as 0100000.
constexpr unsigned kSymlink = 0120000;
constexpr unsigned kCharacterDevice = 0020000;
constexpr unsigned kFifo = 0010000;

// Going through std::u8string makes the path constructor read the bytes as UTF-8. A plain
// std::string would be taken in the native narrow encoding on Windows, and the non-ASCII names
// would break.
fs::path PathOf(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The way back from PathOf. The generic form has forward slashes on Windows too, so snapshot names
// can be compared with literals such as "out/ok.txt".
std::string TextOf(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// Everything below `root` as "relative name" -> what it is and holds, so a
// change anywhere shows. Links are not followed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(PathOf(root)); it != fs::recursive_directory_iterator(); ++it) {
        // Works on the text of the paths alone. fs::relative would resolve symbolic links first
        // and list a link under its target's name.
        const std::string name = TextOf(it->path().lexically_relative(PathOf(root)));
        // Links must be tested for first: is_directory() looks through a link, so a link to a
        // folder would otherwise be recorded as a plain folder.
        if (it->is_symlink()) {
            found[name] = "link " + TextOf(fs::read_symlink(it->path()));
        } else if (it->is_directory()) {
            found[name] = "folder";
        } else {
            found[name] = "file " + ReadBytes(TextOf(it->path()));
        }
    }
    return found;
}

// The file's bytes, through an extended-length path on Windows.
std::string ReadPastMaxPath(const std::string& path) {
#ifdef _WIN32
    std::ifstream file(fs::path(L"\\\\?\\" + PathOf(path).wstring()), std::ios::binary);
#else
    std::ifstream file(PathOf(path), std::ios::binary);
#endif
    // A file that cannot be opened gives an empty string, which then fails the caller's comparison
    // with the expected text.
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The epoch of file_clock differs between standard libraries, so the time is converted to the
// system clock before counting. Fractions are cut off because the images give whole seconds.
std::int64_t ModificationSeconds(const std::string& path) {
    const auto time = std::chrono::file_clock::to_sys(fs::last_write_time(PathOf(path)));
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

#ifndef _WIN32
// perms::mask keeps the set-ID and sticky bits as well as the nine permission bits, so a file
// wrongly left at 04755 does not compare equal to 0755.
unsigned Mode(const std::string& path) {
    return static_cast<unsigned>(fs::status(PathOf(path)).permissions() & fs::perms::mask);
}
#endif

// The version text comes out of an extraction as the file user_ver, 7 bytes long. Totals printed
// by the command are therefore one file and 7 bytes above the members given: a single member
// holding "a" is reported as 2 files and 8 bytes.
std::string Image(const std::vector<MemberSpec>& files) {
    return SealImage(MakePayload("1.2.3.4", files), {1, 2, 3, 4});
}

// Each test runs in a folder of its own: the image and DIR inside, and
// "outside" beside DIR, where nothing may ever change.
class ExtractTest : public ::testing::Test {
protected:
    // The current folder belongs to the whole process, so these tests must not run at the same
    // time on threads of one process.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(PathOf(folder_.path()));
        folder_.WriteFile("outside/keep.txt", "outside bytes\n");
    }
    // Runs before the members are destroyed, so the process has left the folder by the time
    // folder_ goes away. Windows does not delete a folder that is a process's current one.
    void TearDown() override { fs::current_path(previous_); }

    TempFolder folder_;
    fs::path previous_;
};

// Packs a tree with `create`, extracts it and compares the two trees, then reads the image's
// entries itself to check what the trees do not show. The tree holds an empty file, a nested 3 MiB
// file and a UTF-8 name.
TEST_F(ExtractTest, RoundTripThroughCreate) {
    folder_.WriteFile("tree/a.txt", "alpha\n");
    folder_.WriteFile("tree/empty", "");
    folder_.WriteFile("tree/pkg/sub/large.bin", PatternBytes(3 << 20));
    folder_.WriteFile("tree/pkg/\xE6\x96\x87\xE4\xBB\xB6.txt", "unicode name\n");
    const RunResult created = RunTool({"create", "-q", "-o", "UserApp.bin", "--version-text", "2.1.0.7", "tree"});
    ASSERT_EQ(created.code, 0) << created.err;

    const RunResult extracted = RunTool({"extract", "UserApp.bin", "out"});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    EXPECT_EQ(extracted.err, "");
    EXPECT_EQ(extracted.out, "Extracted 5 files (" + std::to_string(7 + 6 + (3 << 20) + 13) + " bytes) into out\n");

    std::map<std::string, std::string> expected = Snapshot(folder_.Path("tree"));
    std::map<std::string, std::string> got = Snapshot(folder_.Path("out/tree"));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ReadBytes(folder_.Path("out/user_ver")), "2.1.0.7");

    // Modes and times are those the image carries.
    LoadedImage image;
    ASSERT_TRUE(LoadImageFile(folder_.Path("UserApp.bin"), image).ok());
    std::size_t files = 0;
    ASSERT_TRUE(ReadImageEntries(image, [&](const PayloadEntry& entry, PayloadEntryData&) {
                    const std::string path = folder_.Path("out/" + entry.name);
                    EXPECT_EQ(ModificationSeconds(path), entry.modificationTime) << entry.name;
#ifndef _WIN32
                    EXPECT_EQ(Mode(path), entry.permissions) << entry.name;
#endif
                    ++files;
                    return Status::Ok();
                }).ok());
    // Without this count the test would pass if the reader never called back and so compared
    // nothing.
    EXPECT_EQ(files, 5u);
}

// After name and content, a member gives its file type, permission bits, link target and
// modification time. Only the special bits are dropped on extraction: 04755 becomes 0755 and 01777
// becomes 0777.
TEST_F(ExtractTest, ModesAndTimesAsTheEntriesGiveThem) {
    // Our writer gives every entry 0644, which `info` checks; any other mode
    // is still restored, without set-ID and sticky bits.
    folder_.WriteFile("modes.bin", Image({{"bin/run", "#!/bin/sh\n", 0100000, 0755, "", 1700000000},
                                          {"bin/data", "d", 0100000, 0644, "", 1600000000},
                                          {"bin/setuid", "s", 0100000, 04755, "", 1500000000},
                                          {"bin/sticky", "t", 0100000, 01777, "", 1500000001}}));
    const RunResult refused = RunTool({"extract", "modes.bin", "out"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("checks not passed: entry modes"));
    EXPECT_FALSE(PathExists(folder_.Path("out")));

    const RunResult forced = RunTool({"extract", "--force", "modes.bin", "out"});
    // All four files are written, yet the code stays 1 because the image failed a check.
    EXPECT_EQ(forced.code, 1);
    EXPECT_THAT(forced.err, AllOf(HasSubstr("extracted \"bin/setuid\" without its set-ID and sticky bits"),
                                  HasSubstr("extracted \"bin/sticky\" without its set-ID and sticky bits")));
    EXPECT_EQ(ModificationSeconds(folder_.Path("out/bin/run")), 1700000000);
    EXPECT_EQ(ModificationSeconds(folder_.Path("out/bin/data")), 1600000000);
    EXPECT_EQ(ModificationSeconds(folder_.Path("out/bin/setuid")), 1500000000);
#ifndef _WIN32
    EXPECT_EQ(Mode(folder_.Path("out/bin/run")), 0755u);
    EXPECT_EQ(Mode(folder_.Path("out/bin/data")), 0644u);
    EXPECT_EQ(Mode(folder_.Path("out/bin/setuid")), 0755u);
    // Holds only if the mode is set regardless of the umask: with a umask of 022, a file merely
    // created with 0777 would end up as 0755.
    EXPECT_EQ(Mode(folder_.Path("out/bin/sticky")), 0777u);
#endif
}

// Each case runs twice on the same image. Without --force the whole temporary folder must stay as
// it was; with it only the offending entry is left out and the rest lands in DIR.
TEST_F(ExtractTest, HostileEntriesAreRefusedAndNothingLeavesTheFolder) {
    const std::string outside = folder_.Path("outside");
    // The outside folder exists already, so no missing parent would keep this file from being
    // created; only the refusal does.
    const std::string absolute = TextOf(PathOf(outside)) + "/planted.txt";
    struct Case {
        const char* name;
        std::vector<MemberSpec> members;
        std::string refused;  // the entry named in the refusal
    };
    // Where a case has two members, the refusal names the one that breaks the rule: the link
    // itself, not the file behind it; the second of two names that are equal once "./" is dropped;
    // and the file whose parent would have to be an earlier file.
    std::vector<Case> cases = {
        {"dot-dot", {{"../outside/planted.txt", "x"}}, "../outside/planted.txt"},
        {"deep dot-dot", {{"a/../../outside/planted.txt", "x"}}, "a/../../outside/planted.txt"},
        {"absolute", {{absolute, "x"}}, absolute},
        {"symlink, then a file through it", {{"l", "", kSymlink, 0777, outside}, {"l/planted.txt", "x"}}, "l"},
        {"hard link", {{"h", "", 0100000, 0644, folder_.Path("outside/keep.txt")}}, "h"},
        {"character device", {{"dev", "", kCharacterDevice}}, "dev"},
        {"FIFO", {{"fifo", "", kFifo}}, "fifo"},
        {"same name twice", {{"./twice", "1"}, {"twice", "2"}}, "twice"},
        {"a file, then a folder of that name", {{"f", "file"}, {"f/x", "x"}}, "f/x"},
#ifdef _WIN32
        {"device name", {{"sub/CON.txt", "x"}}, "sub/CON.txt"},
        {"reserved character", {{"a?b", "x"}}, "a?b"},
        {"trailing dot", {{"name.", "x"}}, "name."},
#endif
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A harmless entry comes first. Its absence after the plain run shows that the names are
        // checked before anything is written, and its presence after the forced run shows that the
        // rest is still extracted.
        std::vector<MemberSpec> members{{"ok.txt", "fine\n"}};
        members.insert(members.end(), test.members.begin(), test.members.end());
        folder_.WriteFile("hostile.bin", Image(members));
        // Taken after the image is written, so hostile.bin is in both snapshots and does not count
        // as a change.
        const std::map<std::string, std::string> before = Snapshot(folder_.path());

        const RunResult refused = RunTool({"extract", "hostile.bin", "out"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_THAT(refused.err, HasSubstr("\"" + test.refused + "\""));
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(Snapshot(folder_.path()), before) << "nothing at all is written";

        const RunResult forced = RunTool({"extract", "--force", "hostile.bin", "out"});
        EXPECT_EQ(forced.code, 1);
        EXPECT_THAT(forced.err, HasSubstr("skipped \"" + test.refused + "\""));
        std::map<std::string, std::string> after = Snapshot(folder_.path());
        // If the file is missing, operator[] adds it with an empty value. The comparison then
        // fails, and the added name is below "out/", so the loop that follows removes it again.
        EXPECT_EQ(after["out/ok.txt"], "file fine\n");
        // Drops DIR and what is below it. The prefix includes the slash, so "outside/keep.txt"
        // stays in the comparison. erase() returns the next position, as the erased iterator can
        // no longer be advanced.
        for (auto it = after.begin(); it != after.end();) {
            it = it->first == "out" || it->first.rfind("out/", 0) == 0 ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before) << "nothing outside DIR changes";
        const std::map<std::string, std::string> inside = Snapshot(folder_.Path("out"));
        // Only symbolic links have a value starting with "link"; file contents are recorded behind
        // "file ".
        for (const auto& [name, what] : inside) {
            EXPECT_EQ(what.rfind("link", 0), std::string::npos) << name;
        }
        // The next case expects to start without DIR: a leftover ok.txt would be refused as
        // already existing.
        fs::remove_all(PathOf(folder_.Path("out")));
    }
}

// Here the link stands in DIR before the run and is not part of the image. One member would create
// a new file through it, the other would replace outside/keep.txt.
TEST_F(ExtractTest, PlantedLinkInTheFolderIsNotFollowed) {
    if (!SupportsPosixSpecialFiles()) GTEST_SKIP() << "no symbolic links here";
    folder_.MakeFolder("out");
    folder_.MakeSymlink("out/l", folder_.Path("outside"));
    folder_.WriteFile("image.bin", Image({{"l/planted.txt", "x"}, {"l/keep.txt", "overwritten"}}));
    const std::map<std::string, std::string> before = Snapshot(folder_.path());
    // The empty string stands for no option. --overwrite is tried as well because leave to replace
    // files must not extend to paths that lead through a link.
    for (const char* overwrite : {"", "--overwrite"}) {
        SCOPED_TRACE(overwrite);
        std::vector<std::string> arguments{"extract", "image.bin", "out"};
        // Options go in right behind "extract", so the last command of the loop reads extract
        // --force --overwrite image.bin out.
        if (*overwrite != '\0') arguments.insert(arguments.begin() + 1, overwrite);
        const RunResult refused = RunTool(arguments);
        EXPECT_EQ(refused.code, 1);
        EXPECT_THAT(refused.err, HasSubstr("\"l/planted.txt\": it would pass through \"l\", which is a symbolic link"));
        arguments.insert(arguments.begin() + 1, "--force");
        EXPECT_EQ(RunTool(arguments).code, 1);
        // ./user_ver aside, nothing appears and the link's target is untouched.
        std::map<std::string, std::string> after = Snapshot(folder_.path());
        after.erase("out/user_ver");
        EXPECT_EQ(after, before);
        // Both members are skipped, so user_ver is all the forced run wrote. Removing it brings
        // the folder back to the state in `before` for the second pass.
        fs::remove(PathOf(folder_.Path("out/user_ver")));
    }
}

// Of the names ../x0 to ../x24, the first 20 are listed, ending with x19, and the other 5 are only
// counted. The total still gives all 25.
TEST_F(ExtractTest, ManyRefusalsAreCounted) {
    std::vector<MemberSpec> members;
    for (int i = 0; i < 25; ++i) members.push_back({"../x" + std::to_string(i), "x"});
    folder_.WriteFile("many.bin", Image(members));
    const RunResult result = RunTool({"extract", "many.bin", "out"});
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, AllOf(HasSubstr("\"../x19\""), Not(HasSubstr("\"../x20\"")),
                                  HasSubstr("and 5 more entries refused"), HasSubstr("25 entries refused")));
}

// The flipped header byte leaves both files readable, so a forced run must deliver both. The
// flipped payload byte lies 2000 bytes before the end of the image, so first.txt must still come
// out whole.
TEST_F(ExtractTest, DamagedImageExtractsNothingUnlessForced) {
    struct Case {
        const char* name;
        std::size_t offset;  // of the byte flipped
        bool reseal;
        std::vector<std::string> extracted;  // with --force
    };
    const std::string good = Image({{"first.txt", "first\n"}, {"second.bin", PatternBytes(200000)}});
    for (const Case& test : {Case{"header CRC", 4, false, {"first.txt", "second.bin"}},
                             Case{"payload in the second file", good.size() - 2000, true, {"first.txt"}}}) {
        SCOPED_TRACE(test.name);
        std::string image = good;
        // XOR with a nonzero value is sure to change the byte, whatever it was.
        image[test.offset] = static_cast<char>(image[test.offset] ^ 0x55);
        if (test.reseal) Reseal(image);
        folder_.WriteFile("damaged.bin", image);

        const RunResult refused = RunTool({"extract", "damaged.bin", "out"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_THAT(refused.err,
                    AllOf(HasSubstr("is not a sound image; checks not passed: "), HasSubstr("nothing extracted")));
        EXPECT_FALSE(PathExists(folder_.Path("out")));

        const RunResult forced = RunTool({"extract", "--force", "damaged.bin", "out"});
        EXPECT_EQ(forced.code, 1);
        EXPECT_EQ(ReadBytes(folder_.Path("out/first.txt")), "first\n");
        for (const std::string& name : test.extracted) {
            EXPECT_TRUE(PathExists(folder_.Path("out/" + name))) << name;
        }
        // The contents of second.bin are compared only when its data is undamaged; for the payload
        // case the test makes no demand on what is left of it.
        if (test.extracted.size() == 2) {
            EXPECT_EQ(ReadBytes(folder_.Path("out/second.bin")), PatternBytes(200000));
        }
        fs::remove_all(PathOf(folder_.Path("out")));
    }
}

// The three runs share one DIR and build on each other: the refused one writes nothing, the forced
// one adds new.txt and user_ver beside the old a.txt, and the last one has to replace all three.
TEST_F(ExtractTest, ExistingFilesNeedOverwriteWhichReplacesThem) {
    // new.txt comes before the clashing a.txt, so a command that wrote as it went would have
    // created it before noticing the clash.
    folder_.WriteFile("image.bin", Image({{"new.txt", "new\n"}, {"a.txt", "from the image\n"}}));
    folder_.WriteFile("out/a.txt", "left over\n");

    const RunResult refused = RunTool({"extract", "image.bin", "out"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("cannot extract \"a.txt\": it already exists"));
    EXPECT_EQ(ReadBytes(folder_.Path("out/a.txt")), "left over\n");
    EXPECT_FALSE(PathExists(folder_.Path("out/new.txt"))) << "a refused extraction writes nothing";
    EXPECT_FALSE(PathExists(folder_.Path("out/user_ver")));

    const RunResult forced = RunTool({"extract", "--force", "image.bin", "out"});
    EXPECT_EQ(forced.code, 1);
    EXPECT_THAT(forced.err, HasSubstr("skipped \"a.txt\": it already exists"));
    EXPECT_EQ(ReadBytes(folder_.Path("out/a.txt")), "left over\n");
    EXPECT_EQ(ReadBytes(folder_.Path("out/new.txt")), "new\n");

    const RunResult replaced = RunTool({"extract", "--overwrite", "image.bin", "out"});
    EXPECT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(ReadBytes(folder_.Path("out/a.txt")), "from the image\n");
}

// A hard link is a second name for the same file, so truncating and rewriting out/a.txt in place
// would change outside/keep.txt too. The name has to be given a new file instead.
TEST_F(ExtractTest, OverwriteReplacesAHardLinkInsteadOfWritingThroughIt) {
    folder_.WriteFile("image.bin", Image({{"a.txt", "from the image\n"}}));
    folder_.MakeFolder("out");
    std::error_code error;
    // The overload with an error code does not throw, so a file system without hard links skips
    // the test rather than failing it.
    fs::create_hard_link(PathOf(folder_.Path("outside/keep.txt")), PathOf(folder_.Path("out/a.txt")), error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();

    const RunResult replaced = RunTool({"extract", "--overwrite", "image.bin", "out"});
    EXPECT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(ReadBytes(folder_.Path("out/a.txt")), "from the image\n");
    EXPECT_EQ(ReadBytes(folder_.Path("outside/keep.txt")), "outside bytes\n");
}

// The name is 251 characters long. It splits for ustar at the slash after the second folder: 76 +
// 1 + 76 = 153 characters of prefix, and 45 + 1 + 45 + 1 + 5 = 97 of name.
TEST_F(ExtractTest, NamesLongerThanMaxPathBelowTheFolder) {
    // Past 260 characters once below the temporary folder.
    // As long as ustar holds: 155 characters of prefix, 100 of name.
    const std::string name = std::string(76, 'a') + "/" + std::string(76, 'b') + "/" + std::string(45, 'c') + "/" +
                             std::string(45, 'd') + "/f.txt";
    folder_.WriteFile("long.bin", Image({{name, "deep\n"}}));
    // Into a folder made by the run, and into one that stands, whose names are checked first.
    folder_.MakeFolder("standing");
    for (const std::string folder : {"made", "standing"}) {
        SCOPED_TRACE(folder);
        const RunResult result = RunTool({"extract", "long.bin", folder});
        EXPECT_EQ(result.code, 0) << result.err;
        // 7 bytes of user_ver and 5 of "deep\n".
        EXPECT_EQ(result.out, "Extracted 2 files (12 bytes) into " + folder + "\n");
        EXPECT_EQ(ReadPastMaxPath(folder_.Path(folder + "/" + name)), "deep\n");
    }
    // Checked again, all the way down, and replaced.
    folder_.WriteFile("long.bin", Image({{name, "deeper\n"}}));
    // This refusal shows that the existing file is found at the end of the long path, not only
    // that the path can be written.
    EXPECT_THAT(RunTool({"extract", "long.bin", "standing"}).err, HasSubstr("it already exists"));
    const RunResult replaced = RunTool({"extract", "--overwrite", "long.bin", "standing"});
    EXPECT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(ReadPastMaxPath(folder_.Path("standing/" + name)), "deeper\n");
}

// Covers what stops the command before it looks at entries: bad arguments, an unusable DIR or an
// image that cannot be read. These give 2, and DIR must not have been created by then.
TEST_F(ExtractTest, ExitCodesAndUsage) {
    folder_.WriteFile("image.bin", Image({{"a.txt", "a"}}));
    folder_.WriteFile("file", "not a folder");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string said;
    };
    for (const Case& test : {
             Case{"no DIR", {"extract", "image.bin"}, 2, "DIR is required"},
             Case{"DIR is a file",
                  {"extract", "image.bin", "file"},
                  2,
                  "cannot extract into \"file\": it is not a folder"},
             Case{"DIR's parent missing",
                  {"extract", "image.bin", "missing/out"},
                  2,
                  "its parent folder does not exist"},
             Case{"no image", {"extract", "absent.bin", "out"}, 2, "absent.bin"},
             Case{"image is a folder", {"extract", "outside", "out"}, 2, "outside"},
             Case{"unknown option", {"extract", "--bogus", "image.bin", "out"}, 2, "--bogus"},
         }) {
        SCOPED_TRACE(test.name);
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, test.code);
        EXPECT_THAT(result.err, HasSubstr(test.said));
        EXPECT_FALSE(PathExists(folder_.Path("out")));
    }
    // The same image with proper arguments succeeds, so the failures above came from the arguments
    // and not from the image.
    const RunResult done = RunTool({"extract", "image.bin", "out"});
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(done.out, "Extracted 2 files (8 bytes) into out\n");
    EXPECT_EQ(ReadBytes(folder_.Path("out/user_ver")), "1.2.3.4");
}

// The second argument of RunTool says whether the tool is to believe it writes to a terminal. Each
// run gets a DIR of its own, so no file exists already.
TEST_F(ExtractTest, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    folder_.WriteFile("image.bin", Image({{"a.bin", PatternBytes(5000)}}));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        std::vector<std::string> arguments{"extract", "image.bin", quiet ? "quiet" : "loud"};
        if (quiet) arguments.insert(arguments.begin() + 1, "-q");
        const RunResult result = RunTool(arguments, true);
        ASSERT_EQ(result.code, 0) << result.err;
        if (quiet) {
            EXPECT_EQ(result.err, "");
        } else {
            ASSERT_FALSE(result.err.empty());
            EXPECT_EQ(result.err.front(), '\r');
            // The line is redrawn after each '\r', so the text behind the last one is the final
            // state. 5000 bytes are 4.88 KiB, shown as 4.9; adding the 7 of user_ver would not
            // change that.
            EXPECT_THAT(result.err.substr(result.err.rfind('\r') + 1), HasSubstr("4.9 KiB / 4.9 KiB  100%"));
            EXPECT_EQ(result.err.back(), '\n');
        }
    }
    EXPECT_EQ(RunTool({"extract", "image.bin", "plain"}, false).err, "");
}

// The entry name holds an escape byte, which a terminal would act on, and 0xFF, which is never
// valid in UTF-8. DIR has an escape byte too, and the check for a raw one covers all of the error
// output.
TEST_F(ExtractTest, HostileNamesArePrintedEscaped) {
    folder_.WriteFile("image.bin", Image({{"../evil\x1b[31m\xff", "x"}}));
    const RunResult result = RunTool({"extract", "image.bin", "out\x1b"});
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, AllOf(HasSubstr("\"../evil\\x1B[31m\\xFF\""), Not(HasSubstr("\x1b"))));
}

// An empty result means the name is acceptable; otherwise it is the reason. ".." counts only as a
// whole component, so "a..b/..c" passes, and "." components are ignored until nothing else is
// left, as in "./".
TEST(ExtractNamesTest, NamesUnsafeAnywhere) {
    for (const char* name : {"a.txt", "./a/b", "a/./b", "a..b/..c", ".hidden", "a/b/"}) {
        EXPECT_EQ(UnsafeEntryNameReason(name), "") << name;
    }
    EXPECT_EQ(UnsafeEntryNameReason("/etc/passwd"), "is absolute");
    EXPECT_EQ(UnsafeEntryNameReason(".."), "has a \"..\" component");
    EXPECT_EQ(UnsafeEntryNameReason("a/../../b"), "has a \"..\" component");
    EXPECT_EQ(UnsafeEntryNameReason("./"), "names the folder to extract into itself");
    EXPECT_EQ(UnsafeEntryNameReason(""), "has an empty name");
#ifdef _WIN32
    // Drive letters and backslash separators exist only on Windows. Elsewhere these are ordinary
    // relative names, so the results are expected in Windows builds only.
    EXPECT_EQ(UnsafeEntryNameReason("C:/x"), "is absolute");
    EXPECT_EQ(UnsafeEntryNameReason("\\x"), "is absolute");
    EXPECT_EQ(UnsafeEntryNameReason("a\\..\\b"), "has a \"..\" component");
#endif
}

// These rules are plain text checks, so they are tested on all platforms and not just on Windows.
TEST(ExtractNamesTest, NamesWindowsCannotHold) {
    // Near misses: a longer word, two digits, no digit, or a suffix without a dot does not make a
    // device name.
    for (const char* name : {"a.txt", "./a/b", "CONSOLE.txt", "com10", "LPT", "a.b.c", "\xE6\x96\x87.txt", "nul_x"}) {
        EXPECT_EQ(WindowsEntryNameReason(name), "") << name;
    }
    // A device name is matched in any component and in either case, up to the first dot and
    // without the spaces before it: "aux.tar.gz" counts as AUX and "NUL .txt" as NUL.
    for (const char* name : {"CON", "con.txt", "sub/Nul", "aux.tar.gz", "COM1", "lpt9.log", "NUL .txt", "x/PRN/y"}) {
        EXPECT_THAT(WindowsEntryNameReason(name), HasSubstr("is the name of a device on Windows")) << name;
    }
    for (const char* name : {"a<b", "a>b", "a:b", "a\"b", "a|b", "a?b", "a*b"}) {
        EXPECT_THAT(WindowsEntryNameReason(name), HasSubstr("which Windows does not allow in names")) << name;
    }
    EXPECT_THAT(WindowsEntryNameReason("a\tb"), HasSubstr("control character"));
    // The ending is checked for each component, not just the last. The component "." is exempt, as
    // "./a/b" passes above.
    EXPECT_THAT(WindowsEntryNameReason("a./b"), HasSubstr("ending in a dot or a space"));
    EXPECT_THAT(WindowsEntryNameReason("dir/b "), HasSubstr("ending in a dot or a space"));
}

}  // namespace

}  // namespace zandrel
