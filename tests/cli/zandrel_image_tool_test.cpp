#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/zandrel_image_tool.h"
#include "generate/image_bytes.h"
#include "payload/temp_folder.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

struct RunResult {
    int code;
    std::string out;
    std::string err;
};

RunResult RunTool(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"zandrel-image"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunZandrelImage(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// The first word after "label:" at the start of a line, blanks aside.
std::string Field(const std::string& text, const std::string& label) {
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
            squeezed += squeezed.empty() ? word : " " + word;
        }
        if (squeezed.rfind(prefix, 0) == 0) {
            found.push_back(squeezed);
        }
    }
    return found;
}

// Runs in a temporary folder, so that relative paths mean something known.
class ZandrelImageToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        folder_.WriteFile("src/a.txt", "alpha\n");
        folder_.WriteFile("src/pkg/b.bin", PatternBytes(5000));
        folder_.WriteFile("src/pkg/sub/c.txt", "gamma\n");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(ZandrelImageToolTest, CreateThenInfoAgree) {
    // Relative, with trailing separators and dot segments: each becomes the
    // path a picker would deliver, so names start at the item's own name.
    const RunResult created =
        RunTool({"create", "--output", "UserApp.bin", "--version-text", "1.2.3.4", "src/pkg/", "./src/a.txt",
             "src/pkg/../a.txt"});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.err, "");
    EXPECT_EQ(Field(created.out, "files"), "4");
    EXPECT_EQ(Field(created.out, "version"), "1.2.3.4");

    const RunResult info = RunTool({"info", "UserApp.bin"});
    ASSERT_EQ(info.code, 0) << info.out << info.err;
    EXPECT_THAT(info.out, HasSubstr("Sound image."));
    EXPECT_EQ(Field(info.out, "Header CRC"), Field(created.out, "header CRC"));
    EXPECT_EQ(Field(info.out, "Data CRC"), Field(created.out, "data CRC"));
    EXPECT_EQ(Field(info.out, "Payload length"), Field(created.out, "payload"));
    EXPECT_EQ(Field(info.out, "Length"), Field(created.out, "image"));
    EXPECT_EQ(Field(info.out, "Version text"), "\"1.2.3.4\"");
    EXPECT_THAT(LinesStartingWith(info.out, "file "),
                ::testing::ElementsAre("file 0644 7 ./user_ver", "file 0644 5000 pkg/b.bin", "file 0644 6 pkg/sub/c.txt",
                                       "file 0644 6 a.txt", "file 0644 6 a.txt"));

    const RunResult json = RunTool({"info", "--json", "UserApp.bin"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"sound\": true"), HasSubstr("\"version\": [1, 2, 3, 4]"),
                                HasSubstr("{\"name\": \"pkg/sub/c.txt\", \"type\": \"file\", \"mode\": \"0644\", "
                                          "\"size\": 6}"),
                                HasSubstr("\"versionText\": \"1.2.3.4\"")));
}

TEST_F(ZandrelImageToolTest, VersionTextWithoutFourPartsIsSaidAndGivesZeros) {
    const std::vector<std::vector<std::string>> versionOptions = {{"--version-text", "1.2.3"}, {"--version-text", ""}, {}};
    for (const std::vector<std::string>& option : versionOptions) {
        std::vector<std::string> arguments{"create", "-o", "UserApp.bin", "src"};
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

TEST_F(ZandrelImageToolTest, FailuresExitWithOneAndSayWhy) {
    folder_.MakeFolder("folder.bin");
    std::string damaged = SealImage(MakePayload("1.2.3.4", {}), {1, 2, 3, 4});
    damaged[kImageHeaderSize + 20] ^= 0x10;
    folder_.WriteFile("damaged.bin", damaged);
    // Damaged inside the payload only, the image's own CRCs right.
    const std::string payload = MakePayload("1.2.3.4", {});
    std::string gzipCrc = payload;
    gzipCrc[gzipCrc.size() - 8] ^= 0x01;
    folder_.WriteFile("gzip-crc.bin", SealImage(gzipCrc, {1, 2, 3, 4}));
    folder_.WriteFile("after-gzip.bin", SealImage(payload + "junk", {1, 2, 3, 4}));
    folder_.WriteFile("setuid.bin", SealImage(MakePayload("1.2.3.4", {{"run", "x", 0100000, 04755}}), {1, 2, 3, 4}));
    folder_.WriteFile("escape.bin", SealImage(MakePayload("1.2.3.4", {{"../../etc/x", "x"}}), {1, 2, 3, 4}));
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {{"create", "-o", "folder.bin", "src"}, "Is a directory"},
        {{"create", "-o", "UserApp.bin", "src/missing.txt"}, "missing.txt"},
        {{"create", "-o", "missing/UserApp.bin", "src"}, "No such file or directory"},
        {{"info", "damaged.bin"}, "not a sound image; checks not passed: data CRC"},
        {{"info", "gzip-crc.bin"}, "not a sound image; checks not passed: gzip trailer\n"},
        {{"info", "after-gzip.bin"}, "not a sound image; checks not passed: trailing bytes\n"},
        {{"info", "setuid.bin"}, "not a sound image; checks not passed: entry modes\n"},
        {{"info", "escape.bin"}, "not a sound image; checks not passed: entry names\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, 1);
        EXPECT_THAT(result.err, HasSubstr(test.reason));
    }
    EXPECT_FALSE(PathExists("UserApp.bin"));
}

TEST_F(ZandrelImageToolTest, UsageAndReadErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"create"},
        {"create", "src"},
        {"create", "-o"},
        {"create", "-o", "", "src"},
        {"create", "-o", "UserApp.bin", ""},
        {"create", "-o", "UserApp.bin", "--bogus"},
        {"info"},
        {"info", "a.bin", "b.bin"},
        {"info", "missing.bin"},
        {"info", "src"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = RunTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err, "");
    }
    EXPECT_FALSE(PathExists("UserApp.bin"));
}

TEST_F(ZandrelImageToolTest, HelpAndVersion) {
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    const Case cases[] = {
        {{"--help"}, "create"},
        {{"create", "--help"}, "--version-text"},
        {{"info", "--help"}, "--json"},
        {{"--version"}, "zandrel-image 1.0.0.1\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.front());
        const RunResult result = RunTool(test.arguments);
        EXPECT_EQ(result.code, 0);
        EXPECT_THAT(result.out, HasSubstr(test.shown));
    }
}

TEST_F(ZandrelImageToolTest, InfoShowsHostileNamesHarmlessly) {
    const std::string name = "evil\x1b]0;title\x07name\xff";
    folder_.WriteFile("hostile.bin", SealImage(MakePayload("1.2.3.4", {{name, "x"}}), {1, 2, 3, 4}));
    const RunResult text = RunTool({"info", "hostile.bin"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, AllOf(HasSubstr("evil\\x1B]0;title\\x07name\\xFF"), Not(HasSubstr("\x1b"))));
    const RunResult json = RunTool({"info", "--json", "hostile.bin"});
    EXPECT_THAT(json.out, AllOf(HasSubstr(R"("evil\u001B]0;title\u0007name\\xFF")"), Not(HasSubstr("\x1b"))));
}

// The walk of the folder "/" itself gives absolute names, so they only warn.
TEST_F(ZandrelImageToolTest, InfoWarnsOfAbsoluteNamesYetCallsTheImageSound) {
    const std::string name = "/etc/\x1b[31mred";
    folder_.WriteFile("rooted.bin", SealImage(MakePayload("1.2.3.4", {{name, "x"}}), {1, 2, 3, 4}));

    const RunResult text = RunTool({"info", "rooted.bin"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(LinesStartingWith(text.out, "warning "),
                ::testing::ElementsAre(R"(warning entry names 1 absolute name: "/etc/\x1B[31mred" (as packing the )"
                                       R"(folder "/" gives))"));
    EXPECT_THAT(text.out, AllOf(HasSubstr("\nSound image, with warnings: entry names\n"), Not(HasSubstr("\x1b"))));
    EXPECT_THAT(text.err, HasSubstr("warning: rooted.bin is sound, with warnings from checks: entry names"));

    const RunResult json = RunTool({"info", "--json", "rooted.bin"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"sound\": true"),
                                HasSubstr(R"({"name": "entry names", "verdict": "warning", "detail": "1 absolute )"
                                          R"j(name: \"/etc/\u001B[31mred\" (as packing the folder \"/\" gives)"})j"),
                                Not(HasSubstr("\x1b"))));
}

}  // namespace
