// zandrel-image create with what makes two runs give the same bytes: each
// folder in byte order of its names, a latest modification time (--mtime,
// SOURCE_DATE_EPOCH), the owner and group ids; and sources taken from lists.
// The payloads are read back with libarchive.
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <stdlib.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool_run.h"
#include "cli/zandrel_image_tool.h"
#include "image/image_format.h"
#include "reader/image_bytes.h"
#include "support/archive_reader.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// SOURCE_DATE_EPOCH as given (none: unset) while the object lives, unset after.
class SourceDateEpoch {
public:
    explicit SourceDateEpoch(const std::optional<std::string>& value) { Set(value); }
    ~SourceDateEpoch() { Set(std::nullopt); }
    SourceDateEpoch(const SourceDateEpoch&) = delete;
    SourceDateEpoch& operator=(const SourceDateEpoch&) = delete;

private:
    static void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value removes the variable here, as the C runtime has it.
        _putenv_s("SOURCE_DATE_EPOCH", value ? value->c_str() : "");
#else
        if (value) {
            setenv("SOURCE_DATE_EPOCH", value->c_str(), 1);
        } else {
            unsetenv("SOURCE_DATE_EPOCH");
        }
#endif
    }
};

// Runs in a temporary folder, so that relative paths mean something known.
class CreateReproducibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(
            std::filesystem::path(std::u8string(folder_.path().begin(), folder_.path().end())));
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // The image's payload read back with libarchive.
    ArchiveContents Payload(const std::string& image) {
        const std::string bytes = ReadBytes(image);
        const std::string payloadPath =
            folder_.WriteFile(image + ".tar.gz", bytes.substr(kImageHeaderSize, bytes.size() - kImageOverhead));
        ArchiveContents contents;
        EXPECT_TRUE(ReadArchive(payloadPath, contents));
        return contents;
    }

    // Creates the image, which must succeed and read back sound.
    ArchiveContents Create(std::vector<std::string> arguments, const std::string& image = "UserApp.bin") {
        arguments.insert(arguments.begin(), {"create", "-o", image, "--version-text", "1.2.3.4"});
        const RunResult created = RunTool(arguments);
        EXPECT_EQ(created.code, 0) << created.err;
        EXPECT_TRUE(InspectBytes(ReadBytes(image)).sound());
        return Payload(image);
    }

    TempFolder folder_;
    std::filesystem::path previous_;
};

std::vector<std::string> Names(const ArchiveContents& contents) {
    std::vector<std::string> names;
    for (const ArchiveMember& member : contents.members) names.push_back(member.name);
    return names;
}

// A firmware tree: names whose byte order differs from the order of
// creation, from the order of a case-blind listing and from that of UTF-16.
const std::vector<std::string> kTree = {
    "pkg/zeta.bin",   "pkg/Alpha.cfg", "pkg/lib/core.dat", "pkg/lib/Boot.img", "pkg/alpha.txt", "pkg/固件/数据.bin",
    "pkg/\uFF61.dat", "pkg/😀.dat",     "pkg/empty/",       "pkg/lib2/x",       "pkg/lib.txt",   "notes.txt",
};

// One tree in two places, made in opposite orders and with other times:
// with --sort name and SOURCE_DATE_EPOCH the images are the same bytes,
// whatever the number of threads; --owner 0 --group 0 change nothing.
TEST_F(CreateReproducibleTest, OneTreeInTwoPlacesGivesTheSameBytes) {
    constexpr std::int64_t kEpoch = 1'600'000'000;  // before anything this test makes
    for (std::size_t i = 0; i < kTree.size(); ++i) {
        const std::string& name = kTree[i];
        if (name.back() == '/') {
            folder_.MakeFolder("first/" + name);
        } else {
            folder_.WriteFile("first/" + name, "content of " + name);
        }
    }
    for (std::size_t i = kTree.size(); i-- > 0;) {
        const std::string& name = kTree[i];
        const std::string path = name.back() == '/' ? folder_.MakeFolder("second/" + name)
                                                    : folder_.WriteFile("second/" + name, "content of " + name);
        SetModificationTime(path, kEpoch + 1000 + static_cast<std::int64_t>(i) * 86'400);
    }

    const SourceDateEpoch epoch(std::to_string(kEpoch));
    const ArchiveContents first =
        Create({"--sort", "name", "--jobs", "1", "first/pkg", "first/notes.txt"}, "first.bin");
    Create({"--sort", "name", "--jobs", "3", "--owner", "0", "--group", "0", "second/pkg", "second/notes.txt"},
           "second.bin");
    EXPECT_TRUE(ReadBytes("first.bin") == ReadBytes("second.bin")) << "the images differ";

    EXPECT_THAT(Names(first), ElementsAre("./user_ver", "pkg/Alpha.cfg", "pkg/alpha.txt", "pkg/lib/Boot.img",
                                          "pkg/lib/core.dat", "pkg/lib.txt", "pkg/lib2/x", "pkg/zeta.bin",
                                          "pkg/固件/数据.bin", "pkg/\uFF61.dat", "pkg/😀.dat", "notes.txt"));
    for (const ArchiveMember& member : first.members) {
        SCOPED_TRACE(member.name);
        EXPECT_EQ(member.mtime, 0);
        EXPECT_EQ(member.permissions, 0644);
        EXPECT_EQ(member.uid, 0);
        EXPECT_EQ(member.owner, "");
    }
}

// Every entry carries the time 0, which no latest time changes: with
// --mtime or SOURCE_DATE_EPOCH, earlier or later than the files' own times,
// the bytes are those of a run without them.
TEST_F(CreateReproducibleTest, LatestTimeChangesNoByte) {
    SetModificationTime(folder_.WriteFile("src/early.bin", "early"), 1'000'000);
    SetModificationTime(folder_.WriteFile("src/late.bin", "late"), 2'000'000'000);
    const std::vector<std::string> sources = {"--sort", "name", "src"};
    Create(sources, "plain.bin");
    struct Case {
        std::optional<std::string> epoch;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"1500000000", {}},
        {"1500000000", {"--mtime", "1200000000"}},
        {"not a time", {"--mtime", "3000000000"}},  // the option wins: the variable is not read
        {"0999999", {}},
        {"0", {}},
        {std::nullopt, {"--mtime", "8589934591"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.epoch.value_or("(unset)") + " " + ::testing::PrintToString(test.options));
        const SourceDateEpoch epoch(test.epoch);
        std::vector<std::string> arguments = test.options;
        arguments.insert(arguments.end(), sources.begin(), sources.end());
        const ArchiveContents contents = Create(arguments, "clamped.bin");
        ASSERT_THAT(Names(contents), ElementsAre("./user_ver", "src/early.bin", "src/late.bin"));
        for (const ArchiveMember& member : contents.members) EXPECT_EQ(member.mtime, 0) << member.name;
        EXPECT_TRUE(ReadBytes("clamped.bin") == ReadBytes("plain.bin")) << "the images differ";
    }
}

// Every entry carries the ids given and no names; without the options, or
// with an empty SOURCE_DATE_EPOCH, the bytes are those of a run without them.
TEST_F(CreateReproducibleTest, OwnerAndGroupInEveryEntryAndDefaultsUnchanged) {
    folder_.WriteFile("src/a.txt", "alpha");
    folder_.WriteFile("src/sub/b.txt", "beta");
    const ArchiveContents contents = Create({"--owner", "1000", "--group", "262143", "src"});
    ASSERT_THAT(contents.members, SizeIs(3));
    for (const ArchiveMember& member : contents.members) {
        SCOPED_TRACE(member.name);
        EXPECT_EQ(member.uid, 1000);
        EXPECT_EQ(member.gid, 262143);
        EXPECT_EQ(member.owner, "");
        EXPECT_EQ(member.group, "");
        EXPECT_EQ(member.mtime, 0);
    }

    Create({"src"}, "plain.bin");
    std::vector<std::vector<std::string>> same = {{"--owner", "0", "--group", "0", "--sort", "none", "src"}};
    for (const std::vector<std::string>& options : same) {
        Create(options, "same.bin");
        EXPECT_TRUE(ReadBytes("same.bin") == ReadBytes("plain.bin"));
    }
#ifndef _WIN32  // the C runtime of Windows cannot hold an empty variable
    const SourceDateEpoch empty(std::string{});
    Create({"src"}, "empty-epoch.bin");
    EXPECT_TRUE(ReadBytes("empty-epoch.bin") == ReadBytes("plain.bin"));
#endif
}

// Each refused value exits with 2 before anything is written, naming where it came from.
TEST_F(CreateReproducibleTest, MalformedValuesAreUsageErrorsNamingTheirSource) {
    folder_.WriteFile("src/a.txt", "alpha");
    struct Case {
        std::vector<std::string> options;
        std::optional<std::string> epoch;
        std::string said;
    };
    const std::string notSeconds = "is not a whole number of seconds from 0 to 8589934591 in decimal digits";
    const std::string notId = "is not a whole number from 0 to 262143 in decimal digits";
    const Case cases[] = {
        {{"--mtime", ""}, std::nullopt, "--mtime \"\" " + notSeconds},
        {{"--mtime", "-1"}, std::nullopt, "--mtime \"-1\" " + notSeconds},
        {{"--mtime", "+1"}, std::nullopt, "--mtime \"+1\" " + notSeconds},
        {{"--mtime", " 1"}, std::nullopt, "--mtime \" 1\" " + notSeconds},
        {{"--mtime", "1 "}, std::nullopt, "--mtime \"1 \" " + notSeconds},
        {{"--mtime", "1.5"}, std::nullopt, "--mtime \"1.5\" " + notSeconds},
        {{"--mtime", "0x10"}, std::nullopt, "--mtime \"0x10\" " + notSeconds},
        {{"--mtime", "@1600000000"}, std::nullopt, "--mtime \"@1600000000\" " + notSeconds},
        {{"--mtime", "8589934592"}, std::nullopt, "--mtime \"8589934592\" " + notSeconds},
        {{"--mtime", "99999999999999999999999"}, std::nullopt, "--mtime \"99999999999999999999999\" " + notSeconds},
        {{"--mtime", "\xd9\xa1"}, std::nullopt, "--mtime \"\xd9\xa1\" " + notSeconds},  // ARABIC-INDIC DIGIT ONE
        {{}, "abc", "SOURCE_DATE_EPOCH \"abc\" " + notSeconds},
        {{}, "-5", "SOURCE_DATE_EPOCH \"-5\" " + notSeconds},
        {{}, "1e9", "SOURCE_DATE_EPOCH \"1e9\" " + notSeconds},
        {{}, "8589934592", "SOURCE_DATE_EPOCH \"8589934592\" " + notSeconds},
        {{"--owner", "262144"}, std::nullopt, "--owner \"262144\" " + notId},
        {{"--owner", "-1"}, std::nullopt, "--owner \"-1\" " + notId},
        {{"--owner", "root"}, std::nullopt, "--owner \"root\" " + notId},
        {{"--group", "4294967296"}, std::nullopt, "--group \"4294967296\" " + notId},
        {{"--group", ""}, std::nullopt, "--group \"\" " + notId},
        {{"--sort", "size"}, std::nullopt, "--sort \"size\" is neither \"none\" nor \"name\""},
        {{"--sort", "Name"}, std::nullopt, "--sort \"Name\" is neither \"none\" nor \"name\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.epoch.value_or("(unset)") + " " + ::testing::PrintToString(test.options));
        const SourceDateEpoch epoch(test.epoch);
        std::vector<std::string> arguments{"create", "-o", "UserApp.bin"};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        arguments.push_back("src");
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr(test.said));
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(PathExists("UserApp.bin"));
    }
}

// Lines with CR LF, blank lines, blanks inside names; a list in NUL-separated
// form; several lists: the lists' sources follow those of the command line.
TEST_F(CreateReproducibleTest, FilesFromListsAddTheirSourcesInOrder) {
    folder_.WriteFile("src/a.txt", "alpha");
    folder_.WriteFile("src/pkg/b.bin", "beta");
    folder_.WriteFile("src/with blank.txt", "blank");
    folder_.WriteFile("src/固件.bin", "firmware");
    folder_.WriteFile("src/c.txt", "gamma");
    folder_.WriteFile("lines.txt", "src/pkg\r\n\r\n\nsrc/with blank.txt\r\n" + folder_.Path("src/固件.bin"));
    folder_.WriteFile("zero-separated.list", std::string("src/c.txt\0\0src/with blank.txt\0", 30));

    const ArchiveContents lines = Create({"src/a.txt", "--files-from", "lines.txt"});
    EXPECT_THAT(Names(lines), ElementsAre("./user_ver", "a.txt", "pkg/b.bin", "with blank.txt", "固件.bin"));

    const ArchiveContents nul = Create({"--null", "--files-from", "zero-separated.list", "src/a.txt"});
    EXPECT_THAT(Names(nul), ElementsAre("./user_ver", "a.txt", "c.txt", "with blank.txt"));

    // In line mode a NUL is part of a name, which then names no file.
    folder_.WriteFile("one.list", "src/c.txt\n");
    const ArchiveContents both = Create({"--files-from", "one.list", "--files-from", "lines.txt"});
    EXPECT_THAT(Names(both), ElementsAre("./user_ver", "c.txt", "pkg/b.bin", "with blank.txt", "固件.bin"));
}

// A list that cannot be read or is not UTF-8 is a usage error naming it
// (and the line); nothing is written.
TEST_F(CreateReproducibleTest, ListsThatCannotBeTakenAreUsageErrors) {
    folder_.WriteFile("src/a.txt", "alpha");
    folder_.WriteFile("bad-line.txt", "src/a.txt\r\n\r\nsrc/b\xff.txt\r\n");
    folder_.WriteFile("bad-name.list", std::string("src/a.txt\0\0src/\xc0\xaf\0", 17));
    folder_.WriteFile("surrogate.txt", "src/a.txt\nsrc/\xed\xa0\x80.txt\n");
    folder_.MakeFolder("a-folder");
    struct Case {
        std::vector<std::string> options;
        std::string said;
    };
    const Case cases[] = {
        {{"--files-from", "missing.txt"}, "cannot read the list of sources \"missing.txt\": "},
        {{"--files-from", "a-folder"}, "cannot read the list of sources \"a-folder\": "},
        {{"--files-from", "bad-line.txt"}, "line 3 of the list of sources \"bad-line.txt\" is not UTF-8"},
        {{"--files-from", "surrogate.txt"}, "line 2 of the list of sources \"surrogate.txt\" is not UTF-8"},
        {{"--null", "--files-from", "bad-name.list"}, "name 3 of the list of sources \"bad-name.list\" is not UTF-8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.options));
        std::vector<std::string> arguments{"create", "-o", "UserApp.bin", "src/a.txt"};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr(test.said));
        EXPECT_FALSE(PathExists("UserApp.bin"));
    }
}

TEST_F(CreateReproducibleTest, HelpNamesTheOptions) {
    const RunResult help = RunTool({"create", "--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--sort ORDER", "--mtime SECONDS", "SOURCE_DATE_EPOCH", "--owner N", "--group N",
                               "--files-from FILE", "--null"}) {
        EXPECT_THAT(help.out, HasSubstr(option));
    }
}

}  // namespace

}  // namespace zandrel
