#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "cli/json_text.h"
#include "cli/text_escape.h"

namespace zandrel {

namespace {

struct EscapeCase {
    std::string text;
    std::string terminal;
    std::string json;  // the text the JSON string decodes to
};

const EscapeCase kEscapeCases[] = {
    {"pkg/app.cfg", "pkg/app.cfg", "pkg/app.cfg"},
    {"数据.bin", "数据.bin", "数据.bin"},
    {"a\"b\\c", "a\"b\\\\c", "a\"b\\\\c"},
    {"line\nfeed\ttab", "line\\x0Afeed\\x09tab", "line\nfeed\ttab"},
    {"\x1b[2Jclear", "\\x1B[2Jclear", "\x1b[2Jclear"},
    {"del\x7f", "del\\x7F", "del\x7f"},
    // A C1 control in UTF-8; a terminal might take it as the start of a sequence.
    {"csi\xc2\x9b", "csi\\xC2\\x9B", "csi\xc2\x9b"},
    // Code page 936 bytes are not UTF-8.
    {"\xca\xfd\xbe\xdd", "\\xCA\\xFD\\xBE\\xDD", "\\xCA\\xFD\\xBE\\xDD"},
    {"cut\xe6\x95", "cut\\xE6\\x95", "cut\\xE6\\x95"},
    {"overlong\xc0\xaf", "overlong\\xC0\\xAF", "overlong\\xC0\\xAF"},
    {"surrogate\xed\xa0\x80", "surrogate\\xED\\xA0\\x80", "surrogate\\xED\\xA0\\x80"},
    {std::string("nul\0byte", 8), "nul\\x00byte", std::string("nul\0byte", 8)},
    // The text \xFF and the byte 0xFF.
    {"x\\xFF", "x\\\\xFF", "x\\\\xFF"},
    {"x\xff", "x\\xFF", "x\\xFF"},
    // Bidirectional overrides and isolates: "txt.exe" shown as "exe.txt" and the like.
    {"a\u202Atxt", "a\\xE2\\x80\\xAAtxt", "a\u202Atxt"},
    {"gpj.\u202Eexe", "gpj.\\xE2\\x80\\xAEexe", "gpj.\u202Eexe"},
    {"\u2066in\u2069", "\\xE2\\x81\\xA6in\\xE2\\x81\\xA9", "\u2066in\u2069"},
    // Their neighbours are ordinary text.
    {"\u2029\u2030\u2065\u206A", "\u2029\u2030\u2065\u206A", "\u2029\u2030\u2065\u206A"},
};

TEST(TextEscapeTest, UntrustedTextIsShownSafely) {
    for (const EscapeCase& test : kEscapeCases) {
        SCOPED_TRACE(test.terminal);
        EXPECT_EQ(EscapeForTerminal(test.text), test.terminal);
        const Json json = JsonText(test.text);
        EXPECT_EQ(json.get<std::string>(), test.json);
        // What is printed is plain ASCII without controls, and reads back.
        std::ostringstream printed;
        PrintJson(json, printed);
        for (const char c : printed.str().substr(0, printed.str().size() - 1)) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << printed.str();
        }
        EXPECT_EQ(Json::parse(printed.str()), json);
    }
}

// The reading a person applies to the terminal form: \\ is a backslash, \xHH
// one byte, everything else itself.
std::string ReadBack(const std::string& shown) {
    std::string bytes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            bytes += shown[i];
        } else if (shown.compare(i, 2, "\\\\") == 0) {
            bytes += '\\';
            ++i;
        } else if (i + 3 < shown.size() && shown[i + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(shown[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(shown[i + 3]))) {
            bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            ADD_FAILURE() << "a lone backslash at " << i << " in " << shown;
        }
    }
    return bytes;
}

TEST(TextEscapeTest, TerminalFormReadsBackToTheSameBytes) {
    for (const EscapeCase& test : kEscapeCases) {
        SCOPED_TRACE(test.terminal);
        EXPECT_EQ(ReadBack(EscapeForTerminal(test.text)), test.text);
    }
}

TEST(TextEscapeTest, MessageIsOneEscapedLine) {
    std::ostringstream err;
    PrintMessage(err, "cannot open \"a\nb\x1b]0;t\x07\\\xff\": reason");
    EXPECT_EQ(err.str(), "zandrel-image: cannot open \"a\\x0Ab\\x1B]0;t\\x07\\\\\\xFF\": reason\n");
}

}  // namespace

}  // namespace zandrel
