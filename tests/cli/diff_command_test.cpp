/*
 * Runs the diff command through RunTool on pairs of images and checks the exit code, the text
 * report and the JSON report: 0 for identical images, 1 for different ones, 2 for wrong usage or
 * an image that cannot be compared. Images come from the create command, or from MakePayload and
 * SealImage where a test needs names, times or modes of its own choosing. Two tests leave the
 * command out and give DiffEntry values straight to CompareEntries. The fixture makes its
 * temporary folder the current one, so commands and expected texts use bare file names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/sha256.h"
#include "cli/diff_command.h"
#include "cli/json_text.h"
#include "cli/tool_run.h"
#include "cli/zandrel_image_tool.h"
#include "reader/image_bytes.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The lines of the text report that name an entry: "added    x: …" and the like.
std::vector<std::string> EntryLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (const char* kind : {"added ", "removed ", "changed "}) {
            // With position 0, rfind can match only at the start of the line, so the closing line
            // "Different: the same version; 1 added, …" is not collected. A line starts with one
            // kind at most and is taken once.
            if (line.rfind(kind, 0) == 0) lines.push_back(line);
        }
    }
    return lines;
}

// A control other than the line feed, a byte that is not UTF-8 here (0xFF)
// or a right-to-left override: what a terminal would act on.
bool ReachesTheTerminalRaw(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control below
        // 0x20, and 0xFF would never compare equal.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0xFF) return true;
    }
    // In UTF-8 the override is the three bytes E2 80 AE, none of which the loop above objects to,
    // so it has to be searched for as a whole.
    return text.find("\u202E") != std::string::npos;
}

// Keeps the order of the report, so a comparison with ElementsAre checks the order of the entries
// too.
std::vector<std::string> Names(const Json& entries) {
    std::vector<std::string> names;
    for (const Json& entry : entries) names.push_back(entry["name"].get<std::string>());
    return names;
}

// Gives the keys in the order in which the object is iterated. The expected order is not
// alphabetical, so this relies on Json keeping members in the order they were written.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

std::string Sha256Of(const std::string& bytes) {
    Sha256 hash;
    // EXPECT and not ASSERT, because the fatal macros return without a value and so cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(hash.Update(bytes.data(), bytes.size()).ok());
    Sha256::Digest digest{};
    EXPECT_TRUE(hash.Finish(digest).ok());
    return DigestHex(digest);
}

// Images made by the tool's own `create`, in a temporary folder: the
// folders "old/pkg" and "new/pkg" give entries named "pkg/…" alike.
class DiffCommandTest : public ::testing::Test {
protected:
    // Gives one entry of each outcome: keep.txt is the same on both sides, gone.txt is only in the
    // old tree, added.cfg only in the new one. Both forms of app.bin are 12 bytes long, so only
    // the hash can tell them apart.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        folder_.WriteFile("old/pkg/keep.txt", "kept\n");
        folder_.WriteFile("old/pkg/gone.txt", "removed\n");
        folder_.WriteFile("old/pkg/sub/app.bin", "version one\n");
        folder_.WriteFile("new/pkg/keep.txt", "kept\n");
        folder_.WriteFile("new/pkg/sub/app.bin", "version two\n");  // the same size
        folder_.WriteFile("new/pkg/sub/added.cfg", "added\n");
    }
    // The current folder belongs to the whole process. Going back here, before folder_ is
    // destroyed, means that no later test starts in a folder of this one.
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, so the
    // calling test runs on and later failures may merely follow from the first.
    static void Create(const std::string& image, const std::string& versionText, const std::string& source) {
        const RunResult created = RunTool({"create", "-o", image, "--version-text", versionText, source});
        ASSERT_EQ(created.code, 0) << created.err;
    }

    TempFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(DiffCommandTest, ReportsExactlyWhatWasAddedRemovedAndChanged) {
    Create("old.bin", "1.2.3.4", "old/pkg");
    Create("new.bin", "1.2.3.4", "new/pkg");

    const RunResult text = RunTool({"diff", "old.bin", "new.bin"});
    // Differences are a result and not an error: the code is 1, yet nothing may be written to the
    // error stream.
    EXPECT_EQ(text.code, 1) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_THAT(text.out, HasSubstr("Old image:    old.bin\nOld version:  1.2.3.4 \"1.2.3.4\"\n"
                                    "New image:    new.bin\nNew version:  1.2.3.4 \"1.2.3.4\"\n"));
    // One list in byte order of the names, whatever the kind.
    EXPECT_THAT(
        EntryLines(text.out),
        ElementsAre("removed  pkg/gone.txt: file 0644, 8 bytes, SHA-256 " + Sha256Of("removed\n").substr(0, 12),
                    "added    pkg/sub/added.cfg: file 0644, 6 bytes, SHA-256 " + Sha256Of("added\n").substr(0, 12),
                    "changed  pkg/sub/app.bin: content (SHA-256) " + Sha256Of("version one\n").substr(0, 12) + " -> " +
                        Sha256Of("version two\n").substr(0, 12)));
    EXPECT_THAT(text.out, HasSubstr("\nDifferent: the same version; 1 added, 1 removed, 1 changed\n"));

    const RunResult json = RunTool({"diff", "--json", "old.bin", "new.bin"});
    EXPECT_EQ(json.code, 1) << json.err;
    const Json report = Json::parse(json.out);
    // The whole list is compared, so a key added to the report, dropped or moved fails here.
    EXPECT_THAT(Keys(report), ElementsAre("old", "new", "identical", "sameVersion", "added", "removed", "changed"));
    EXPECT_EQ(report["old"], Json({{"file", "old.bin"},
                                   {"version", {1, 2, 3, 4}},
                                   {"versionText", "1.2.3.4"},
                                   {"versionTextComplete", true}}));
    EXPECT_EQ(report["new"]["file"], "new.bin");
    EXPECT_EQ(report["identical"], false);
    EXPECT_EQ(report["sameVersion"], true);
    ASSERT_EQ(report["added"].size(), 1u);
    // The text report shortens a hash to 12 digits, while JSON carries all of it. Comparing the
    // complete object also catches a member that is missing or too many.
    EXPECT_EQ(report["added"][0], Json({{"name", "pkg/sub/added.cfg"},
                                        {"type", "file"},
                                        {"mode", "0644"},
                                        {"size", 6},
                                        {"modificationTime", 0},
                                        {"owner", {{"uid", 0}, {"gid", 0}, {"userName", ""}, {"groupName", ""}}},
                                        {"content", Sha256Of("added\n")}}));
    EXPECT_THAT(Names(report["removed"]), ElementsAre("pkg/gone.txt"));
    EXPECT_EQ(report["removed"][0]["content"], Sha256Of("removed\n"));
    ASSERT_EQ(report["changed"].size(), 1u);
    // A changed entry holds its name and only the attributes that differ, each with its old and
    // new value; no size appears, as it is 12 on both sides.
    EXPECT_EQ(report["changed"][0],
              Json({{"name", "pkg/sub/app.bin"},
                    {"content", {{"old", Sha256Of("version one\n")}, {"new", Sha256Of("version two\n")}}}}));
}

TEST_F(DiffCommandTest, TheSameTreeTwiceIsIdentical) {
    Create("first.bin", "1.2.3.4", "old/pkg");
    Create("second.bin", "1.2.3.4", "old/pkg");

    const RunResult text = RunTool({"diff", "first.bin", "second.bin"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(EntryLines(text.out), IsEmpty());
    EXPECT_THAT(text.out, HasSubstr("\nIdentical: the same version and the same entries.\n"));

    // Here --json follows the file names and elsewhere it precedes them, so both places must work.
    const RunResult json = RunTool({"diff", "first.bin", "second.bin", "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["identical"], true);
    EXPECT_EQ(report["sameVersion"], true);
    EXPECT_THAT(report["added"], IsEmpty());
    EXPECT_THAT(report["removed"], IsEmpty());
    EXPECT_THAT(report["changed"], IsEmpty());
}

// The version is no entry change: it is shown at the top and alone makes the
// images differ, also where only the text differs and the numbers agree.
TEST_F(DiffCommandTest, AVersionOfItsOwnDiffersWithoutAnEntryListed) {
    Create("old.bin", "1.2.3.4", "old/pkg");
    struct Case {
        const char* versionText;
        const char* shown;
    };
    for (const Case& test : {Case{"1.2.3.5", "1.2.3.5 \"1.2.3.5\""}, Case{"01.2.3.4", "1.2.3.4 \"01.2.3.4\""}}) {
        SCOPED_TRACE(test.versionText);
        Create("new.bin", test.versionText, "old/pkg");
        const RunResult text = RunTool({"diff", "old.bin", "new.bin"});
        EXPECT_EQ(text.code, 1) << text.err;
        // Both images hold the same folder, so a line here would mean that the version had been
        // reported as an entry.
        EXPECT_THAT(EntryLines(text.out), IsEmpty());
        EXPECT_THAT(text.out, HasSubstr(std::string("New version:  ") + test.shown + "\n"));
        EXPECT_THAT(text.out, HasSubstr("\nDifferent: the versions differ; 0 added, 0 removed, 0 changed\n"));

        const RunResult json = RunTool({"diff", "--json", "old.bin", "new.bin"});
        EXPECT_EQ(json.code, 1);
        const Json report = Json::parse(json.out);
        EXPECT_EQ(report["identical"], false);
        EXPECT_EQ(report["sameVersion"], false);
        EXPECT_EQ(report["new"]["versionText"], test.versionText);
        EXPECT_THAT(report["changed"], IsEmpty());
    }
}

// Each attribute on its own, in images the reader finds sound: a time from
// a hand-made payload (our writer stores none yet), content through `create`.
TEST_F(DiffCommandTest, EachAttributeIsReportedAsItself) {
    const std::int32_t version[kVersionCount] = {1, 2, 3, 4};
    folder_.WriteFile("early.bin",
                      SealImage(MakePayload("1.2.3.4", {{"./a.txt", "x", 0100000, 0644, {}, 1000}}), version));
    folder_.WriteFile("late.bin",
                      SealImage(MakePayload("1.2.3.4", {{"./a.txt", "x", 0100000, 0644, {}, 1700000000}}), version));
    // The two payloads differ in the time alone. 1000 seconds are 16 minutes and 40 seconds after
    // the start of 1970, hence 00:16:40 in the text; JSON keeps the plain seconds.
    const RunResult time = RunTool({"diff", "early.bin", "late.bin"});
    EXPECT_EQ(time.code, 1) << time.err;
    EXPECT_THAT(EntryLines(time.out),
                ElementsAre("changed  ./a.txt: modified 1970-01-01 00:16:40 UTC -> 2023-11-14 22:13:20 UTC"));
    const Json timeJson = Json::parse(RunTool({"diff", "--json", "early.bin", "late.bin"}).out);
    EXPECT_EQ(timeJson["changed"][0],
              Json({{"name", "./a.txt"}, {"modificationTime", {{"old", 1000}, {"new", 1700000000}}}}));

    // "a.txt" and "./a.txt" unpack to the same file: the same entry, its stored name changed.
    folder_.WriteFile("bare.bin",
                      SealImage(MakePayload("1.2.3.4", {{"a.txt", "x", 0100000, 0644, {}, 1000}}), version));
    // Content and time are those of early.bin, so the leading "./" is the single difference. The
    // line is headed by the path without it and quotes both stored names.
    const RunResult renamed = RunTool({"diff", "early.bin", "bare.bin"});
    EXPECT_EQ(renamed.code, 1) << renamed.err;
    EXPECT_THAT(EntryLines(renamed.out), ElementsAre("changed  a.txt: stored name \"./a.txt\" -> \"a.txt\""));
}

// What two sound images cannot differ in (every entry is a regular file of
// mode 0644), checked on the comparison itself.
TEST(CompareEntriesTest, EveryAttributeIsNamed) {
    DiffEntry base;
    base.header.name = "./pkg/a.bin";
    base.header.type = PayloadEntryType::File;
    base.header.permissions = 0644;
    base.header.size = 3;
    // CompareEntries receives the digest as text and hashes nothing itself, so a string that is
    // easy to tell from another will do.
    base.sha256 = std::string(64, 'a');
    struct Case {
        const char* name;
        // Lambdas without captures convert to a plain function pointer. Each one edits a copy of
        // base, so a case lists only what it changes.
        void (*change)(DiffEntry&);
        // Compared as a vector, so the order counts: size has to come before content.
        std::vector<std::string> changed;
    };
    const Case cases[] = {
        {"mode", [](DiffEntry& e) { e.header.permissions = 0755; }, {"mode"}},
        {"uid", [](DiffEntry& e) { e.header.uid = 1000; }, {"owner"}},
        {"gid", [](DiffEntry& e) { e.header.gid = 1000; }, {"owner"}},
        {"user name", [](DiffEntry& e) { e.header.userName = "build"; }, {"owner"}},
        {"group name", [](DiffEntry& e) { e.header.groupName = "build"; }, {"owner"}},
        {"size and content",
         [](DiffEntry& e) {
             e.header.size = 4;
             e.sha256 = std::string(64, 'b');
         },
         {"size", "content"}},
        {"to a folder",
         [](DiffEntry& e) {
             // The size goes from 3 to 0 and the hash disappears, yet only type and size are
             // expected: a hash on one side alone is not a change of content.
             e.header.type = PayloadEntryType::Directory;
             e.header.size = 0;
             e.sha256.clear();
         },
         {"type", "size"}},
        {"to a link",
         [](DiffEntry& e) {
             // The size stays 3. The link target and the lost hash are not named beside the change
             // of type.
             e.header.type = PayloadEntryType::Other;
             e.header.otherType = "symbolic link";
             e.header.linkTarget = "b.bin";
             e.sha256.clear();
         },
         {"type"}},
        {"stored name", [](DiffEntry& e) { e.header.name = "pkg//a.bin"; }, {"storedName"}},
        {"nothing", [](DiffEntry&) {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DiffEntry after = base;
        test.change(after);
        const std::vector<EntryDifference> differences = CompareEntries({base}, {after});
        // An unchanged entry must give no difference at all, not one with an empty list; there is
        // then no element 0 to look at below.
        if (test.changed.empty()) {
            EXPECT_THAT(differences, IsEmpty());
            continue;
        }
        ASSERT_EQ(differences.size(), 1u);
        EXPECT_EQ(differences[0].kind, EntryDifference::Kind::Changed);
        // The path is the cleaned name and not a stored one: "./pkg/a.bin" and "pkg//a.bin" both
        // come down to "pkg/a.bin", which is what pairs them as one entry.
        EXPECT_EQ(differences[0].path, "pkg/a.bin");
        EXPECT_EQ(differences[0].changed, test.changed);
    }
}

TEST(CompareEntriesTest, TheVersionEntryIsLeftOutAndOrderIsByBytes) {
    const auto entry = [](const std::string& name, const std::string& sha256) {
        DiffEntry made;
        made.header.name = name;
        made.header.type = PayloadEntryType::File;
        made.sha256 = sha256;
        return made;
    };
    // Neither list is sorted. "B" and "\xc3\xa9" are removed, "a" and "Z" added, and "b" is
    // changed, all merged into one order. By bytes that is 42, 5A, 61, 62, C3; comparing signed
    // values would put C3 first. The hashes of "./user_ver" differ too, but it must not appear.
    const std::vector<EntryDifference> differences =
        CompareEntries({entry("./user_ver", "1"), entry("b", "1"), entry("\xc3\xa9", "1"), entry("B", "1")},
                       {entry("./user_ver", "2"), entry("a", "1"), entry("b", "2"), entry("Z", "1")});
    std::vector<std::string> paths;
    for (const EntryDifference& difference : differences) paths.push_back(difference.path);
    EXPECT_THAT(paths, ElementsAre("B", "Z", "a", "b", "\xc3\xa9"));
}

TEST_F(DiffCommandTest, ADamagedOrMissingImageOnEitherSideIsNamed) {
    Create("good.bin", "1.2.3.4", "old/pkg");
    std::string image = ReadBytes("good.bin");
    image[kVersionOffset + 3] ^= 0x01;  // the header CRC no longer matches, nor the version text
    folder_.WriteFile("damaged.bin", image);
    const std::int32_t version[kVersionCount] = {1, 2, 3, 4};
    // The image is sealed after the mode 0755 is in the payload, so its checksums match and the
    // entry modes are the only check named.
    folder_.WriteFile("modes.bin", SealImage(MakePayload("1.2.3.4", {{"./a.txt", "x", 0100000, 0755}}), version));

    struct Case {
        std::vector<std::string> arguments;
        // Every text listed must occur. With two unsound images both are named, so the first one
        // must not end the checking.
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{"diff", "damaged.bin", "good.bin"},
         {"damaged.bin is not a sound image; checks not passed: header CRC, version numbers"}},
        {{"diff", "good.bin", "damaged.bin"},
         {"damaged.bin is not a sound image; checks not passed: header CRC, version numbers"}},
        {{"diff", "--json", "good.bin", "modes.bin"},
         {"modes.bin is not a sound image; checks not passed: entry modes"}},
        {{"diff", "modes.bin", "damaged.bin"}, {"modes.bin is not a sound image", "damaged.bin is not a sound image"}},
        {{"diff", "good.bin", "missing.bin"}, {"\"missing.bin\""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        const RunResult result = RunTool(test.arguments);
        // 2 keeps "could not compare" apart from 1, "compared and different", for scripts that
        // look only at the code.
        EXPECT_EQ(result.code, 2);
        // Nothing may reach the output, with --json either, so that a reader never takes part of a
        // report for a whole one.
        EXPECT_EQ(result.out, "");
        for (const std::string& named : test.named) EXPECT_THAT(result.err, HasSubstr(named));
    }
}

TEST_F(DiffCommandTest, UsageErrorsExitWithTwo) {
    // A sound image, so that the code 2 comes from the arguments and not from the file.
    Create("good.bin", "1.2.3.4", "old/pkg");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"diff"},
                                               {"diff", "good.bin"},
                                               {"diff", "good.bin", "good.bin", "good.bin"},
                                               {"diff", "--evil", "good.bin", "good.bin"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err, "");
    }
    const RunResult help = RunTool({"diff", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, AllOf(HasSubstr("OLD"), HasSubstr("NEW"), HasSubstr("--json")));
}

TEST_F(DiffCommandTest, HostileNamesAreShownHarmlessly) {
    // The name below holds an escape sequence that sets a terminal's title, a byte that is never
    // valid in UTF-8, and a right-to-left override. "./keep" is the same in both images, which
    // leaves this name as the one difference.
    const std::int32_t version[kVersionCount] = {1, 2, 3, 4};
    // No backslash: libarchive on Windows reads it in an entry name as "/".
    const std::string hostile = "evil\x1b]0;title\x07name\xff\u202Etxt";
    folder_.WriteFile("old.bin", SealImage(MakePayload("1.2.3.4", {{"./keep", "x"}}), version));
    folder_.WriteFile("new.bin", SealImage(MakePayload("1.2.3.4", {{"./keep", "x"}, {hostile, "y"}}), version));

    const RunResult text = RunTool({"diff", "old.bin", "new.bin"});
    EXPECT_EQ(text.code, 1) << text.err;
    ASSERT_EQ(EntryLines(text.out).size(), 1u);
    // The override is well-formed UTF-8 and still has to be escaped, as its three bytes.
    EXPECT_THAT(EntryLines(text.out)[0],
                HasSubstr("added    evil\\x1B]0;title\\x07name\\xFF\\xE2\\x80\\xAEtxt: file 0644, 1 byte"));
    EXPECT_FALSE(ReachesTheTerminalRaw(text.out + text.err));

    const RunResult json = RunTool({"diff", "--json", "old.bin", "new.bin"});
    EXPECT_EQ(json.code, 1) << json.err;
    EXPECT_FALSE(ReachesTheTerminalRaw(json.out));
    // After parsing, the controls and the override are back as themselves, so the report wrote
    // them as JSON escapes. JSON text cannot carry the lone byte 0xFF, which arrives as the four
    // characters \xFF.
    EXPECT_THAT(Names(Json::parse(json.out)["added"]), ElementsAre("evil\x1b]0;title\x07name\\xFF\u202Etxt"));
}

}  // namespace

}  // namespace zandrel
