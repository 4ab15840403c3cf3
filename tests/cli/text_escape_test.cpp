#include <gtest/gtest.h>

#include "cli/text_escape.h"

namespace {

struct EscapeCase {
    std::string text;
    std::string terminal;
    std::string json;
};

TEST(TextEscapeTest, UntrustedTextIsShownSafely) {
    const EscapeCase cases[] = {
        {"pkg/app.cfg", "pkg/app.cfg", "\"pkg/app.cfg\""},
        {"数据.bin", "数据.bin", "\"数据.bin\""},
        {"a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nfeed\ttab", "line\\x0Afeed\\x09tab", "\"line\\nfeed\\ttab\""},
        {"\x1b[2Jclear", "\\x1B[2Jclear", "\"\\u001B[2Jclear\""},
        {"del\x7f", "del\\x7F", "\"del\\u007F\""},
        // A C1 control in UTF-8; a terminal might take it as the start of a sequence.
        {"csi\xc2\x9b", "csi\\xC2\\x9B", "\"csi\\u009B\""},
        // Code page 936 bytes are not UTF-8.
        {"\xca\xfd\xbe\xdd", "\\xCA\\xFD\\xBE\\xDD", "\"\\\\xCA\\\\xFD\\\\xBE\\\\xDD\""},
        {"cut\xe6\x95", "cut\\xE6\\x95", "\"cut\\\\xE6\\\\x95\""},
        {"overlong\xc0\xaf", "overlong\\xC0\\xAF", "\"overlong\\\\xC0\\\\xAF\""},
        {"surrogate\xed\xa0\x80", "surrogate\\xED\\xA0\\x80", "\"surrogate\\\\xED\\\\xA0\\\\x80\""},
        {std::string("nul\0byte", 8), "nul\\x00byte", "\"nul\\u0000byte\""},
    };
    for (const EscapeCase& test : cases) {
        SCOPED_TRACE(test.terminal);
        EXPECT_EQ(EscapeForTerminal(test.text), test.terminal);
        EXPECT_EQ(JsonString(test.text), test.json);
    }
}

}  // namespace
