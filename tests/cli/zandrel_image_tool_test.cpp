/*
 * Drives the tool through RunTool, which takes an argument list and gives back an exit code,
 * standard output and standard error, and compares these and the images left on disk with what is
 * expected. The fixture sets up a small source tree and makes it the process's current folder, so
 * the tests share that process-wide state and must not run at the same time in one process.
 * Typically a test creates an image or seals a crafted payload, reads it back with "info" as text
 * or JSON, and picks values out with the text helpers. The last test calls the progress line's
 * formatting directly, with fixed amounts and times.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/text.h"
#include "base/version.h"
#include "cli/json_text.h"
#include "cli/progress_line.h"
#include "cli/text_escape.h"
#include "cli/tool_run.h"
#include "cli/zandrel_image_tool.h"
#include "reader/image_bytes.h"
#include "release_list/release_list.h"
#include "support/system_reasons.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The first word after "label:" at the start of a line, blanks aside.
std::string Field(const std::string& text, const std::string& label) {
    // The label must begin the line and match in case, colon included, so "Version" does not pick
    // up a "Version text:" line and "Length" does not pick up "Payload length:". The first
    // matching line wins.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, label.size() + 1, label + ":") == 0) {
            std::istringstream rest(line.substr(start + label.size() + 1));
            std::string value;
            rest >> value;
            return value;
        }
    }
    // A missing label gives the same empty string as a label with nothing after it.
    return std::string();
}

// The lines of `text` that start, after blanks, with `prefix`, blanks squeezed.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string squeezed;
        for (std::string word; words >> word;) {
            // Joining the words with one blank makes the result independent of column widths, so
            // expected lines can be written without the table's padding. A run of blanks inside a
            // name would be squeezed too.
            squeezed += squeezed.empty() ? word : " " + word;
        }
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test. Callers end the prefix with a blank, as in "file ", so that it matches a
        // whole word.
        if (squeezed.rfind(prefix, 0) == 0) {
            found.push_back(squeezed);
        }
    }
    return found;
}

// True when `text` holds something a terminal would act on instead of show:
// a control other than the line feed, a byte that is not part of valid
// UTF-8 (0xFF here) or a right-to-left override.
bool ReachesTheTerminalRaw(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for controls below
        // 0x20. The conversion lets the bytes of ordinary UTF-8 text through.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0xFF) {
            return true;
        }
    }
    // This looks for the character's own three bytes, E2 80 AE. Its escaped form is plain ASCII
    // and so is not found.
    return text.find("\u202E") != std::string::npos;
}

// Runs in a temporary folder, so that relative paths mean something known.
class ZandrelImageToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the next line changes the current folder, or TearDown would have
        // nowhere to go back to.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        folder_.WriteFile("src/a.txt", "alpha\n");
        // The three files hold 6 + 5000 + 6 = 5012 bytes. Entry sizes, file counts and the
        // progress amounts in the tests below depend on this tree.
        folder_.WriteFile("src/pkg/b.bin", PatternBytes(5000));
        folder_.WriteFile("src/pkg/sub/c.txt", "gamma\n");
    }
    // Runs before the fixture's members are destroyed, also after a failed ASSERT, so the process
    // has left the folder by the time folder_ goes. Windows does not let a process's current
    // folder be removed.
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(ZandrelImageToolTest, CreateThenInfoAgree) {
    // Relative, with trailing separators and dot segments: each becomes the
    // path a picker would deliver, so names start at the item's own name.
    const RunResult created =
        RunTool({"create", "--output", "UserApp.bin", "--version-text", "1.2.3.4", "src/pkg/", "./src/pkg/../a.txt"});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.err, "");
    // Counts the packed source files: b.bin, c.txt and a.txt. The version entry is not among them,
    // which is why "info" below lists four files.
    EXPECT_EQ(Field(created.out, "files"), "3");
    EXPECT_EQ(Field(created.out, "version"), "1.2.3.4");

    const RunResult info = RunTool({"info", "UserApp.bin"});
    ASSERT_EQ(info.code, 0) << info.out << info.err;
    EXPECT_THAT(info.out, HasSubstr("Sound image."));
    // The two commands spell their labels differently, and Field minds the case: "Header CRC" in
    // "info", "header CRC" in "create".
    EXPECT_EQ(Field(info.out, "Header CRC"), Field(created.out, "header CRC"));
    EXPECT_EQ(Field(info.out, "Data CRC"), Field(created.out, "data CRC"));
    EXPECT_EQ(Field(info.out, "Payload length"), Field(created.out, "payload"));
    EXPECT_EQ(Field(info.out, "Length"), Field(created.out, "image"));
    EXPECT_EQ(Field(info.out, "Version text"), "\"1.2.3.4\"");
    EXPECT_THAT(LinesStartingWith(info.out, "file "),
                ::testing::ElementsAre("file 0644 7 ./user_ver", "file 0644 5000 pkg/b.bin",
                                       "file 0644 6 pkg/sub/c.txt", "file 0644 6 a.txt"));

    const RunResult json = RunTool({"info", "--json", "UserApp.bin"});
    ASSERT_EQ(json.code, 0) << json.err;
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["sound"], true);
    EXPECT_EQ(report["header"]["version"], Json({1, 2, 3, 4}));
    // Entry 0 is the version entry and entry 1 is pkg/b.bin, so c.txt is at index 2. The mode is a
    // string, which keeps its octal digits and leading zero.
    EXPECT_EQ(report["payload"]["entries"][2],
              Json({{"name", "pkg/sub/c.txt"}, {"type", "file"}, {"mode", "0644"}, {"size", 6}}));
    EXPECT_EQ(report["payload"]["versionText"], "1.2.3.4");
}

// The fields of `info --json`, their order and their types, as the README
// documents them.
TEST_F(ZandrelImageToolTest, InfoJsonSchema) {
    ASSERT_EQ(RunTool({"create", "-o", "UserApp.bin", "--version-text", "1.2.3.4", "src"}).code, 0);
    folder_.WriteFile("short.bin", "too short");
    // Collects the keys in the order they stand in the parsed text. This relies on Json keeping
    // that order; a type that sorted its keys would put "checks" before "file" and fail the
    // comparisons below.
    const auto keys = [](const Json& object) {
        std::vector<std::string> names;
        for (const auto& item : object.items()) names.push_back(item.key());
        return names;
    };
    using ::testing::ElementsAre;

    const RunResult sound = RunTool({"info", "--json", "UserApp.bin"});
    ASSERT_EQ(sound.code, 0) << sound.err;
    const Json report = Json::parse(sound.out);
    EXPECT_THAT(keys(report), ElementsAre("file", "length", "sound", "header", "checks", "payload"));
    EXPECT_EQ(report["file"], "UserApp.bin");
    // The parser gives this type to whole numbers without a sign, so a negative or fractional
    // length would fail here.
    EXPECT_TRUE(report["length"].is_number_unsigned());
    EXPECT_TRUE(report["sound"].is_boolean());
    const Json& header = report["header"];
    EXPECT_THAT(keys(header), ElementsAre("headerCrc", "dataCrc", "marker", "payloadLength", "dataLength", "version"));
    EXPECT_TRUE(header["headerCrc"].is_string());
    EXPECT_EQ(header["headerCrc"].get<std::string>().rfind("0x", 0), 0u);
    EXPECT_TRUE(header["dataCrc"].is_string());
    EXPECT_EQ(header["marker"], 0x64);
    EXPECT_TRUE(header["payloadLength"].is_number());
    EXPECT_TRUE(header["dataLength"].is_number());
    ASSERT_TRUE(report["checks"].is_array());
    // A check added to or removed from "info" changes this number. An image built by "create" with
    // a four-part version must pass them without a single warning.
    EXPECT_EQ(report["checks"].size(), 22u);
    for (const Json& check : report["checks"]) {
        EXPECT_THAT(keys(check), ElementsAre("name", "verdict", "detail"));
        EXPECT_EQ(check["verdict"], "passed");
        EXPECT_TRUE(check["detail"].is_string());
    }
    EXPECT_THAT(keys(report["payload"]), ElementsAre("versionText", "versionTextComplete", "entries"));
    EXPECT_EQ(report["payload"]["versionTextComplete"], true);
    for (const Json& entry : report["payload"]["entries"]) {
        EXPECT_THAT(keys(entry), ElementsAre("name", "type", "mode", "size"));
        EXPECT_TRUE(entry["size"].is_number());
    }
    // Indented by two, one field a line.
    EXPECT_EQ(sound.out.rfind("{\n  \"file\": \"UserApp.bin\",\n  \"length\": ", 0), 0u) << sound.out;

    // Without a header or a payload both are null.
    const RunResult damaged = RunTool({"info", "--json", "short.bin"});
    // The file could be read but is no sound image, hence 1 and not the 2 of a file that cannot be
    // opened. The JSON report is still written in full and can be parsed.
    EXPECT_EQ(damaged.code, 1);
    const Json broken = Json::parse(damaged.out);
    EXPECT_EQ(broken["sound"], false);
    EXPECT_TRUE(broken["header"].is_null());
    EXPECT_TRUE(broken["payload"].is_null());
    // The length check is expected first in the list; nine bytes are too few to hold a header.
    EXPECT_EQ(broken["checks"][0]["name"], "length");
    EXPECT_EQ(broken["checks"][0]["verdict"], "failed");
}

TEST_F(ZandrelImageToolTest, AnyNumberOfJobsGivesTheSameImage) {
    std::string first;
    for (const char* jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        // No version text is given, which brings a warning on standard error but still exit code
        // 0, so just the code is checked. Each round replaces the image of the one before.
        const RunResult created = RunTool({"create", "-o", "UserApp.bin", "--jobs", jobs, "src"});
        ASSERT_EQ(created.code, 0) << created.err;
        const std::string image = ReadBytes("UserApp.bin");
        // The first round stores its bytes and is then compared with itself; the rounds with 2 and
        // 7 jobs are the real comparisons.
        if (first.empty()) first = image;
        // EXPECT_TRUE on the comparison keeps a mismatch from printing two binary images into the
        // test log.
        EXPECT_TRUE(image == first);
    }
}

TEST_F(ZandrelImageToolTest, VersionTextWithoutFourPartsIsSaidAndGivesZeros) {
    // Three parts, an empty text and no option at all must end alike: a warning, zeros in the
    // header and an image that is still sound.
    const std::vector<std::vector<std::string>> versionOptions = {
        {"--version-text", "1.2.3"}, {"--version-text", ""}, {}};
    for (const std::vector<std::string>& option : versionOptions) {
        std::vector<std::string> arguments{"create", "-o", "UserApp.bin", "src"};
        // Here the options come after the source, so this also relies on the parser taking them in
        // that position.
        arguments.insert(arguments.end(), option.begin(), option.end());
        const RunResult created = RunTool(arguments);
        SCOPED_TRACE(::testing::PrintToString(option));
        ASSERT_EQ(created.code, 0) << created.err;
        EXPECT_THAT(created.err, HasSubstr("does not have four parts"));
        EXPECT_EQ(Field(created.out, "version"), "0.0.0.0");
        const RunResult info = RunTool({"info", "UserApp.bin"});
        EXPECT_EQ(info.code, 0) << info.out;
        EXPECT_EQ(Field(info.out, "Version"), "0.0.0.0");
    }
}

TEST_F(ZandrelImageToolTest, VersionNumbersTheHeaderCannotCarryAreSaid) {
    // The header value is expected from both "create" and "info". The warnings are the whole of
    // standard error, so an empty string means that nothing at all was said.
    struct Case {
        std::string versionText;
        std::string header;
        std::string warnings;
    };
    // A sign and leading zeros are accepted: "+1" gives 1 and "007" gives 7. A part with no
    // leading digits gives 0, as "b", the empty part and the full-width digit do. A part with text
    // after its digits keeps the digits, so "4" followed by an escape sequence gives 4.
    // 99999999999 is held at 2147483647. Each faulty part has a warning of its own, in part order,
    // and both warnings of the fifth case show the finished header rather than a half-converted
    // one.
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.4", ""},
        {"+1.-2.007.2147483647", "1.-2.7.2147483647", ""},
        {"1.b.3.4", "1.0.3.4",
         "zandrel-image: warning: version part 2 \"b\" is not a plain decimal number; the header carries 1.0.3.4\n"},
        {"\uFF11.2.3.4", "0.2.3.4",
         "zandrel-image: warning: version part 1 \"\uFF11\" is not a plain decimal number; the header carries "
         "0.2.3.4\n"},
        {"1.2..99999999999", "1.2.0.2147483647",
         "zandrel-image: warning: version part 3 \"\" is not a plain decimal number; the header carries "
         "1.2.0.2147483647\n"
         "zandrel-image: warning: version part 4 \"99999999999\" is beyond the signed 32-bit range; the header "
         "carries 1.2.0.2147483647\n"},
        {"1.2.3.4\x1b]0;x\x07\\", "1.2.3.4",
         "zandrel-image: warning: version part 4 \"4\\x1B]0;x\\x07\\\\\" is not a plain decimal number; the header "
         "carries 1.2.3.4\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.versionText);
        const RunResult created = RunTool({"create", "-o", "UserApp.bin", "--version-text", test.versionText, "src"});
        ASSERT_EQ(created.code, 0) << created.err;
        EXPECT_EQ(created.err, test.warnings);
        EXPECT_EQ(Field(created.out, "version"), test.header);
        const RunResult info = RunTool({"info", "UserApp.bin"});
        EXPECT_EQ(info.code, 0) << info.out;
        EXPECT_EQ(Field(info.out, "Version"), test.header);
    }
}

TEST_F(ZandrelImageToolTest, FailuresExitWithOneAndSayWhy) {
    folder_.MakeFolder("folder.bin");
    std::string damaged = SealImage(MakePayload("1.2.3.4", {}), {1, 2, 3, 4});
    // Flips one bit of the payload after sealing, so the data CRC stored in the header no longer
    // matches.
    damaged[kImageHeaderSize + 20] ^= 0x10;
    folder_.WriteFile("damaged.bin", damaged);
    // Damaged inside the payload only, the image's own CRCs right.
    const std::string payload = MakePayload("1.2.3.4", {});
    std::string gzipCrc = payload;
    // A gzip stream ends with a four-byte CRC and a four-byte length, so the eighth byte from the
    // end is the first of the CRC. Sealing comes after the change, which keeps the image's own
    // CRCs right and leaves the fault to the gzip check.
    gzipCrc[gzipCrc.size() - 8] ^= 0x01;
    folder_.WriteFile("gzip-crc.bin", SealImage(gzipCrc, {1, 2, 3, 4}));
    folder_.WriteFile("after-gzip.bin", SealImage(payload + "junk", {1, 2, 3, 4}));
    // 0100000 is the type of a regular file and 04755 is 0755 with the set-user-ID bit, so the
    // mode is the one thing wrong with this entry.
    folder_.WriteFile("setuid.bin", SealImage(MakePayload("1.2.3.4", {{"run", "x", 0100000, 04755}}), {1, 2, 3, 4}));
    folder_.WriteFile("escape.bin", SealImage(MakePayload("1.2.3.4", {{"../../etc/x", "x"}}), {1, 2, 3, 4}));
    // "user_ver" and the version entry "./user_ver" unpack to the same path, so the later one
    // would replace the version. The image after this one repeats the same trick with an ordinary
    // file name.
    folder_.WriteFile("shadow.bin", SealImage(MakePayload("1.2.3.4", {{"user_ver", "0.9.0.0"}}), {1, 2, 3, 4}));
    folder_.WriteFile("twice.bin", SealImage(MakePayload("1.2.3.4", {{"a.txt", "1"}, {"./a.txt", "2"}}), {1, 2, 3, 4}));
    folder_.WriteFile("empty-name.bin", SealImage(MakePayload("1.2.3.4", {{"", "x"}}), {1, 2, 3, 4}));
    // As the tool shows them: a backslash doubled.
    const std::string userVer = EscapeForTerminal(folder_.WriteFile("old/user_ver", "0.9.0.0"));
    const std::string a = EscapeForTerminal(folder_.Path("src/a.txt"));
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    // Where a reason ends in a line feed, the check named must be the last on the line and, as it
    // follows the colon directly, the sole one that did not pass. The data CRC reason has no line
    // feed, since a flipped payload bit may fail gzip checks as well.
    const Case cases[] = {
        {{"create", "-o", "folder.bin", "src"}, kFolderReason},
        {{"create", "-o", "UserApp.bin", "src/missing.txt"}, "missing.txt"},
        {{"create", "-o", "missing/UserApp.bin", "src"}, kMissingFolderReason},
        {{"info", "damaged.bin"}, "not a sound image; checks not passed: data CRC"},
        {{"info", "gzip-crc.bin"}, "not a sound image; checks not passed: gzip trailer\n"},
        {{"info", "after-gzip.bin"}, "not a sound image; checks not passed: trailing bytes\n"},
        {{"info", "setuid.bin"}, "not a sound image; checks not passed: entry modes\n"},
        {{"info", "escape.bin"}, "not a sound image; checks not passed: entry names\n"},
        {{"info", "empty-name.bin"}, "not a sound image; checks not passed: entry names\n"},
        {{"info", "shadow.bin"}, "not a sound image; checks not passed: version entry kept\n"},
        {{"info", "twice.bin"}, "not a sound image; checks not passed: unique names\n"},
        {{"create", "-o", "UserApp.bin", "old/user_ver"},
         "cannot pack \"" + userVer + "\": its entry \"user_ver\" would unpack onto the version entry \"./user_ver\""},
        {{"create", "-o", "UserApp.bin", "src/a.txt", "src/pkg/../a.txt"},
         "cannot pack \"" + a + "\" twice: both would be the entry \"a.txt\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, 1);
        EXPECT_THAT(result.err, HasSubstr(test.reason));
    }
    // One look at the end covers every failed "create" that was given this path: none may leave an
    // image behind.
    EXPECT_FALSE(PathExists("UserApp.bin"));
}

// The image replaces what stands at its path: a SOURCE file there is refused
// before anything is written, and a walked folder leaves that file out.
TEST_F(ZandrelImageToolTest, ImagePathNamingASourceFile) {
    // Both spellings lead to the same file, so a plain comparison of the path with the sources'
    // texts would miss the second.
    std::vector<std::string> imagePaths = {"src/a.txt", "./src/pkg/../a.txt"};
#ifdef _WIN32
    imagePaths.push_back("SRC/A.TXT");  // the system's names are case-insensitive
#endif
    for (const std::string& imagePath : imagePaths) {
        SCOPED_TRACE(imagePath);
        // The file at risk is the second source, so the refusal must come from looking at the
        // whole list before anything is written.
        const RunResult refused = RunTool({"create", "-o", imagePath, "src/pkg", "src/a.txt"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_THAT(refused.err, AllOf(HasSubstr("the image path \"" + imagePath + "\" names the source file"),
                                       HasSubstr("a.txt\": the image would replace it")));
        EXPECT_EQ(ReadBytes("src/a.txt"), "alpha\n");
        // The temporary file's name is the image path with "tmp~" added directly. Its absence
        // shows that the refusal left nothing half-done beside the source.
        EXPECT_FALSE(PathExists(imagePath + "tmp~"));
    }

    // Inside the walked folder: the older image is never packed into the next.
    for (const char* version : {"1.0.0.1", "1.0.0.2"}) {
        SCOPED_TRACE(version);
        // In the second round the image of the first already lies in the walked folder. The count
        // must stay at 3 and the listing must name neither that image nor its temporary file.
        const RunResult created = RunTool({"create", "-o", "src/pkg/UserApp.bin", "--version-text", version, "src"});
        ASSERT_EQ(created.code, 0) << created.err;
        EXPECT_EQ(Field(created.out, "files"), "3");
        const RunResult info = RunTool({"info", "src/pkg/UserApp.bin"});
        // The order within a walked folder is left open here. Names begin with "src/" because the
        // folder itself is the item given, and an entry's name starts at the item's own name.
        EXPECT_THAT(LinesStartingWith(info.out, "file "),
                    ::testing::UnorderedElementsAre("file 0644 7 ./user_ver", "file 0644 6 src/a.txt",
                                                    "file 0644 5000 src/pkg/b.bin", "file 0644 6 src/pkg/sub/c.txt"));
    }
}

TEST_F(ZandrelImageToolTest, UsageAndReadErrorsExitWithTwo) {
    // Code 2 covers arguments that cannot be used and an "info" file that cannot be read. A source
    // missing from "create", by contrast, ends with 1. An empty source is an error and does not
    // stand for the current folder, and a worker count of 0, below 0 or of 257 is refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"create"},
        {"create", "src"},
        {"create", "-o"},
        {"create", "-o", "", "src"},
        {"create", "-o", "UserApp.bin", ""},
        {"create", "-o", "UserApp.bin", "--bogus"},
        {"create", "-o", "UserApp.bin", "--jobs", "0", "src"},
        {"create", "-o", "UserApp.bin", "--jobs", "-1", "src"},
        {"create", "-o", "UserApp.bin", "--jobs", "many", "src"},
        {"create", "-o", "UserApp.bin", "--jobs", "257", "src"},
        {"info"},
        {"info", "a.bin", "b.bin"},
        {"info", "missing.bin"},
        {"info", "src"},
        // What its own info could not read back in full.
        {"create", "-o", "UserApp.bin", "--version-text", std::string(4097, '1'), "src"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        // Cut short because the last case carries an argument of 4097 digits, which would flood a
        // failure message.
        SCOPED_TRACE(::testing::PrintToString(arguments).substr(0, 200));
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err, "");
    }
    EXPECT_FALSE(PathExists("UserApp.bin"));
}

// The command line parser names what it refuses with the argument's own
// text; those lines are escaped like every other.
TEST_F(ZandrelImageToolTest, UsageErrorsShowHostileArgumentsEscaped) {
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    // An escape character becomes \x1B and a backslash is doubled, so that typed text cannot pass
    // for an escape. The override is valid UTF-8 but reorders the text shown, so its three bytes
    // are written out as \xE2\x80\xAE.
    const Case cases[] = {
        {{"info", "a.bin", "evil\x1b[2J"}, "evil\\x1B[2J"},
        {{"create", "-o", "UserApp.bin", "--evil\x1b]0;title\x07", "src"}, "--evil\\x1B]0;title\\x07"},
        {{"create", "-o", "UserApp.bin", "--jobs", "4\x1b[2J", "src"}, "4\\x1B[2J"},
        {{"create", "-o", "UserApp.bin", "--jobs=\x9b[31m", "src"}, "\\x9B[31m"},
        {{"info", "--json=\xff\xfe", "a.bin"}, "\\xFF\\xFE"},
        {{"info", "a.bin", "back\\slash\u202Etxt"}, "back\\\\slash\\xE2\\x80\\xAEtxt"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr(test.shown));
        EXPECT_FALSE(ReachesTheTerminalRaw(result.out + result.err)) << result.err;
    }
}

TEST_F(ZandrelImageToolTest, HelpAndVersion) {
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    // Help must win over missing arguments: "create --help" has neither an image path nor a source
    // and still exits with 0. ZANDREL_VERSION has to be a string literal, as it is joined to its
    // neighbours at compile time.
    const Case cases[] = {
        {{"--help"}, "create"},
        {{"create", "--help"}, "--version-text"},
        {{"info", "--help"}, "--json"},
        {{"--version"}, "zandrel-image " ZANDREL_VERSION "\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.front());
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, 0);
        EXPECT_THAT(result.out, HasSubstr(test.shown));
    }
}

TEST_F(ZandrelImageToolTest, InfoShowsHostileNamesHarmlessly) {
    // A hex escape in a C++ literal takes in every hex digit that follows. It ends properly here
    // because "]" and "n" are not hex digits; a letter from a to f in their place would change the
    // byte.
    const std::string name = "evil\x1b]0;title\x07name\xff";
    folder_.WriteFile("hostile.bin", SealImage(MakePayload("1.2.3.4", {{name, "x"}}), {1, 2, 3, 4}));
    const RunResult text = RunTool({"info", "hostile.bin"});
    // Odd bytes in a name affect how it is shown, not whether the image is sound.
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, AllOf(HasSubstr("evil\\x1B]0;title\\x07name\\xFF"), Not(HasSubstr("\x1b"))));
    const RunResult json = RunTool({"info", "--json", "hostile.bin"});
    // Control characters can travel as JSON escapes and come back unchanged after parsing. The
    // byte 0xFF has no place in UTF-8 text, so it arrives as the four characters \xFF instead.
    EXPECT_EQ(Json::parse(json.out)["payload"]["entries"][1]["name"], "evil\x1b]0;title\x07name\\xFF");
    EXPECT_THAT(json.out, HasSubstr(R"("evil\u001b]0;title\u0007name\\xFF")"));
    EXPECT_FALSE(ReachesTheTerminalRaw(json.out));
}

TEST_F(ZandrelImageToolTest, InfoKeepsABackslashApartFromARawByte) {
#ifdef _WIN32
    GTEST_SKIP() << "libarchive on Windows reads a backslash in an entry name as \"/\"";
#endif
    // The first name holds a backslash and the letters xFF as text, the second holds the raw byte
    // 0xFF. Without doubling the backslash both would be shown as x\xFF and could not be told
    // apart.
    const std::string payload = MakePayload("1.2.3.4", {{"x\\xFF", "a"}, {"x\xff", "b"}, {"gpj\u202Eexe", "c"}});
    folder_.WriteFile("names.bin", SealImage(payload, {1, 2, 3, 4}));
    const RunResult text = RunTool({"info", "names.bin"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(LinesStartingWith(text.out, "file "),
                ::testing::ElementsAre("file 0644 7 ./user_ver", "file 0644 1 x\\\\xFF", "file 0644 1 x\\xFF",
                                       "file 0644 1 gpj\\xE2\\x80\\xAEexe"));
    const RunResult json = RunTool({"info", "--json", "names.bin"});
    const Json entries = Json::parse(json.out)["payload"]["entries"];
    // Must stop the test on a wrong count, since indexing a const Json array past its end is
    // undefined.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1]["name"], "x\\\\xFF");
    EXPECT_EQ(entries[2]["name"], "x\\xFF");
    // Being valid UTF-8, the override survives parsing as a character. In the JSON text itself it
    // has to be escaped, which the check on the raw output below confirms.
    EXPECT_EQ(entries[3]["name"], "gpj\u202Eexe");
    EXPECT_FALSE(ReachesTheTerminalRaw(text.out + json.out));
}

TEST_F(ZandrelImageToolTest, CreateEscapesEverythingItPrints) {
#ifdef _WIN32
    GTEST_SKIP() << "makes files whose names hold control characters and backslashes, which Windows refuses";
#endif
    folder_.MakeFolder("old\x1b[8m");
    folder_.WriteFile("old\x1b[8m/damaged\\.bin", "too short");
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string shown;  // on standard output or standard error
    };
    // The cases with code 0 show the name in the success line or in the version warning, the
    // others in an error. Between them they cover the image path, the version text, a source, a
    // missing folder, a folder used as the image path and the file given to "info".
    const Case cases[] = {
        {{"create", "-o", "out\x1b]0;title\x07.bin", "src"}, 0, "Wrote out\\x1B]0;title\\x07.bin\n"},
        {{"create", "-o", "back\\slash\xff.bin", "src"}, 0, "Wrote back\\\\slash\\xFF.bin\n"},
        {{"create", "-o", "gpj\u202Eexe.bin", "src"}, 0, "Wrote gpj\\xE2\\x80\\xAEexe.bin\n"},
        {{"create", "-o", "UserApp.bin", "--version-text", "1.2\x1b[2J", "src"},
         0,
         "warning: the version text \"1.2\\x1B[2J\" does not have four parts"},
        {{"create", "-o", "UserApp.bin", "src/miss\x1b[31m\\ing.txt"}, 1, "miss\\x1B[31m\\\\ing.txt"},
        {{"create", "-o", "gone\x9b/UserApp.bin", "src"}, 1, "\"gone\\x9B/UserApp.bin"},
        {{"create", "-o", "old\x1b[8m", "src"}, 1, "\"old\\x1B[8m\""},
        {{"info", "old\x1b[8m/damaged\\.bin"}, 1, "old\\x1B[8m/damaged\\\\.bin is not a sound image"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, test.code) << result.err;
        // The expected text may be on either stream, so both are searched together, while the
        // checks for raw bytes run on each stream by itself to show which one let something
        // through.
        EXPECT_THAT(result.out + result.err, HasSubstr(test.shown));
        EXPECT_FALSE(ReachesTheTerminalRaw(result.out)) << result.out;
        EXPECT_FALSE(ReachesTheTerminalRaw(result.err)) << result.err;
    }
}

// The walk of the folder "/" itself gives absolute names, so they only warn.
TEST_F(ZandrelImageToolTest, InfoWarnsOfAbsoluteNamesYetCallsTheImageSound) {
    const std::string name = "/etc/\x1b[31mred";
    folder_.WriteFile("rooted.bin", SealImage(MakePayload("1.2.3.4", {{name, "x"}}), {1, 2, 3, 4}));

    const RunResult text = RunTool({"info", "rooted.bin"});
    EXPECT_EQ(text.code, 0) << text.err;
    // Blanks are squeezed, so this is the check's row as verdict, name and detail. The name inside
    // the detail is escaped like an entry's name.
    EXPECT_THAT(LinesStartingWith(text.out, "warning "),
                ::testing::ElementsAre(R"(warning entry names 1 absolute name: "/etc/\x1B[31mred" (as packing the )"
                                       R"(folder "/" gives))"));
    EXPECT_THAT(text.out, AllOf(HasSubstr("\nSound image, with warnings: entry names\n"), Not(HasSubstr("\x1b"))));
    EXPECT_THAT(text.err, HasSubstr("warning: rooted.bin is sound, with warnings from checks: entry names"));

    const RunResult json = RunTool({"info", "--json", "rooted.bin"});
    EXPECT_EQ(json.code, 0) << json.err;
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["sound"], true);
    // Contains leaves the check's place in the list open but compares all three of its fields. The
    // detail holds a real escape character after parsing, where the text report shows \x1B.
    EXPECT_THAT(report["checks"], ::testing::Contains(Json({{"name", "entry names"},
                                                            {"verdict", "warning"},
                                                            {"detail",
                                                             "1 absolute name: \"/etc/\x1b[31mred\" (as packing "
                                                             "the folder \"/\" gives)"}})));
    EXPECT_FALSE(ReachesTheTerminalRaw(json.out));
}

TEST_F(ZandrelImageToolTest, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    struct Case {
        const char* name;
        bool terminal;
        bool quiet;
    };
    for (const Case& test : {Case{"terminal", true, false}, Case{"quiet terminal", true, true},
                             Case{"no terminal", false, false}, Case{"quiet, no terminal", false, true}}) {
        SCOPED_TRACE(test.name);
        // The four-part version matters: without it the version warning would be on standard error
        // and the cases that expect it empty would fail.
        std::vector<std::string> arguments{"create", "-o", "UserApp.bin", "--version-text", "1.0.0.1", "src"};
        // Goes in after "create", as the option is given to the subcommand and not to the tool.
        if (test.quiet) arguments.insert(arguments.begin() + 1, "--quiet");
        const RunResult created = RunTool(arguments, test.terminal);
        ASSERT_EQ(created.code, 0) << created.err;
        if (test.terminal && !test.quiet) {
            // Drawn over itself, the last state complete, the line ended.
            EXPECT_EQ(created.err.front(), '\r');
            // Each state is drawn after a carriage return, so what follows the last one is the
            // final state.
            const std::string last = created.err.substr(created.err.rfind('\r') + 1);
            // The sources' 5012 bytes are 4.89 KiB, shown as 4.9.
            EXPECT_THAT(last, HasSubstr("4.9 KiB / 4.9 KiB  100%"));
            EXPECT_EQ(last.back(), '\n');
        } else {
            EXPECT_EQ(created.err, "");
        }
        // Quiet takes away the progress line but not the result on standard output.
        EXPECT_THAT(created.out, HasSubstr("Wrote UserApp.bin"));
    }
}

// A release list gives the items (with their kinds), the image path and the
// version text; the command line adds sources after its items and
// overrides the rest. The same items from the command line give the same bytes.
TEST_F(ZandrelImageToolTest, ReleaseListGivesItemsImageAndVersion) {
    ReleaseList list;
    list.imagePath = folder_.Path("FromList.bin");
    list.versionText = "1.2.3.4";
    // The order is the order of the entries, and the command line below names the same two items
    // in the same order so that the bytes can match.
    list.items = {{folder_.Path("src/pkg"), SourceKind::Directory}, {folder_.Path("src/a.txt"), SourceKind::File}};
    ASSERT_TRUE(WriteReleaseList(folder_.Path("release.zlist"), list).ok());

    const RunResult fromList = RunTool({"create", "--list", "release.zlist"});
    ASSERT_EQ(fromList.code, 0) << fromList.err;
    EXPECT_THAT(fromList.out, HasSubstr("Wrote " + EscapeForTerminal(folder_.Path("FromList.bin"))));
    EXPECT_EQ(Field(fromList.out, "version"), "1.2.3.4");
    const RunResult fromArguments = RunTool({"create", "-o", "FromArguments.bin", "--version-text", "1.2.3.4",
                                             folder_.Path("src/pkg"), folder_.Path("src/a.txt")});
    ASSERT_EQ(fromArguments.code, 0) << fromArguments.err;
    EXPECT_TRUE(ReadBytes("FromList.bin") == ReadBytes("FromArguments.bin"));

    // Relative paths in a list count from the list's folder, not the current one.
    folder_.WriteFile(
        "lists/relative.zlist",
        "zandrel-list 1\nimage ../Relative.bin\nversion 1.2.3.4\nfolder ../src/pkg/\nfile ../src/a.txt\n");
    // The list lies in "lists" while the current folder is its parent. Taken from the list's
    // folder, "../Relative.bin" ends up in the current folder, where the next read finds it; taken
    // from the current folder it would land outside.
    const RunResult relative = RunTool({"create", "--list", "lists/relative.zlist"});
    ASSERT_EQ(relative.code, 0) << relative.err;
    EXPECT_TRUE(ReadBytes("Relative.bin") == ReadBytes("FromArguments.bin"));

    // --output and --version-text win; SOURCEs and --files-from lists follow the list's items.
    folder_.WriteFile("more.txt", "src/pkg/sub\n");
    // The SOURCE comes before the --files-from items although it stands after that option, giving
    // pkg, a.txt, b.bin and then sub. The file b.bin is packed twice without complaint because its
    // entries, pkg/b.bin and b.bin, differ; duplicates are judged by entry name.
    const RunResult overridden = RunTool({"create", "--list", "release.zlist", "-o", "Other.bin", "--version-text",
                                          "9.8.7.6", "--files-from", "more.txt", "src/pkg/b.bin"});
    ASSERT_EQ(overridden.code, 0) << overridden.err;
    EXPECT_EQ(Field(overridden.out, "version"), "9.8.7.6");
    const RunResult info = RunTool({"info", "Other.bin"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_THAT(
        LinesStartingWith(info.out, "file "),
        ::testing::ElementsAre("file 0644 7 ./user_ver", "file 0644 5000 pkg/b.bin", "file 0644 6 pkg/sub/c.txt",
                               "file 0644 6 a.txt", "file 0644 5000 b.bin", "file 0644 6 sub/c.txt"));
}

// A list that cannot be read, or gives no image path when --output does not
// either, ends the tool with 2 before anything is written, saying why.
TEST_F(ZandrelImageToolTest, ReleaseListThatCannotServeExitsWithTwo) {
    // The second "image" line is the fourth line of the list, the number the message must give. It
    // makes the list unusable even when --output would have overridden the path.
    folder_.WriteFile("bad.zlist", "zandrel-list 1\nimage UserApp.bin\nfolder src\nimage again.bin\n");
    folder_.WriteFile("noimage.zlist", "zandrel-list 1\nfolder src\n");
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"create", "--list", "bad.zlist"}, "line 4 of the release list \"bad.zlist\" is a second \"image\" line"},
        {{"create", "--list", "bad.zlist", "-o", "UserApp.bin"}, "is a second \"image\" line"},
        {{"create", "--list", "missing.zlist", "-o", "UserApp.bin"}, "cannot open \"missing.zlist\""},
        {{"create", "--list", "noimage.zlist"},
         "the release list \"noimage.zlist\" names no image path; give one with --output"},
        {{"create", "src"}, "no image path given: --output is required without --list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const RunResult result = RunTool(c.arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr(c.said));
        EXPECT_FALSE(PathExists("UserApp.bin"));
    }
    // The same list works once a path is given, so the missing path was its sole fault. This has
    // to follow the loop, whose cases expect that no image exists yet.
    const RunResult given = RunTool({"create", "--list", "noimage.zlist", "-o", "UserApp.bin"});
    EXPECT_EQ(given.code, 0) << given.err;
}

TEST(ProgressLineTest, AmountsPercentRateAndTimeLeft) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // With no time elapsed there is no rate to work out, so both the rate and the time left are
    // omitted.
    EXPECT_EQ(ProgressLine::Text(0, 300 << 20, seconds(0)), "0 B / 300.0 MiB  0%");
    EXPECT_EQ(ProgressLine::Text(50 << 20, 100 << 20, seconds(5)), "50.0 MiB / 100.0 MiB  50%  10.0 MiB/s  0:05 left");
    // 4000 MiB is 3.906 GiB, shown as 3.9, and one part in 4000 shows as 0%. At 1 MiB/s the
    // remaining 3999 MiB take 3999 seconds, which is 1:06:39. The ull suffix is needed because
    // 4000 << 20 does not fit a 32-bit int.
    EXPECT_EQ(ProgressLine::Text(1 << 20, 4000ull << 20, seconds(1)), "1.0 MiB / 3.9 GiB  0%  1.0 MiB/s  1:06:39 left");
    // A finished run shows the time taken in place of the time left: 3 MiB in 1.5 s is 2.0 MiB/s,
    // and the 1.5 s appear as 0:02.
    EXPECT_EQ(ProgressLine::Text(3 << 20, 3 << 20, milliseconds(1500)),
              "3.0 MiB / 3.0 MiB  100%  2.0 MiB/s  done in 0:02");
    // A total of zero counts as complete, where working out the share would divide by zero.
    EXPECT_EQ(ProgressLine::Text(0, 0, seconds(1)), "0 B / 0 B  100%");

    EXPECT_EQ(ByteAmountText(1023), "1023 B");
    EXPECT_EQ(ByteAmountText(1024), "1.0 KiB");
    // 1048575 bytes are 1023.999 KiB, which would round to 1024.0, so the amount moves up to the
    // next unit.
    EXPECT_EQ(ByteAmountText((1 << 20) - 1), "1.0 MiB");  // never "1024.0 KiB"
    EXPECT_EQ(ByteAmountText(1536ull << 20), "1.5 GiB");
}

}  // namespace

}  // namespace zandrel
