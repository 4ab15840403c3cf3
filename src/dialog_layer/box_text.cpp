#include "dialog_layer/box_text.h"

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace zandrel {

namespace {

// One character of the text: its code point and where its bytes lie.
struct Character {
    char32_t code = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// UTF-8 decoded loosely: a byte that starts no valid sequence is a
// character of its own, and stays as it is.
std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    for (std::size_t i = 0; i < text.size();) {
        // Only the shape counts here: an overlong form is one character too.
        const Utf8Sequence sequence = DecodeUtf8(text, i);
        const bool valid = sequence.length > 0;
        const std::size_t size = valid ? sequence.length : 1;
        characters.push_back(Character{valid ? sequence.codePoint : 0xFFFD, i, i + size});
        i += size;
    }
    return characters;
}

// Chinese, Japanese and Korean characters and the full-width forms take
// two columns.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int Columns(char32_t c) {
    return IsWide(c) ? 2 : 1;
}

// Marks that close what comes before them; a line never starts with one.
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、：；！？）」』】》〉”’,.:;!?)]}";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Marks that open what comes after them; a line never ends with one.
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【《〈“‘([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

bool IsSeparator(char32_t c) {
    return c == U'/' || c == U'\\';
}

// Whether a line may end between `before` and `after`. A straight quote
// stays with the name it encloses; blanks on either side of it break.
bool MayBreakBetween(char32_t before, char32_t after) {
    if (before == U' ') return true;
    if (before == U'"' || after == U'"' || IsClosing(after) || IsOpening(before)) return false;
    return IsSeparator(before) || IsWide(before) || IsWide(after);
}

// Appends one line of the text, without a line end, in lines of at most `columns`.
void WrapLine(std::string_view text, const std::vector<Character>& line, int columns, std::string& out) {
    std::size_t start = 0;
    bool first = true;
    while (first || start < line.size()) {
        // Where the next line of the box ends: just before `end`, the next one starts at `next`.
        std::size_t end = line.size();
        std::size_t next = line.size();
        std::size_t lastBreak = 0;  // a line may end after line[lastBreak - 1]; 0 for none yet
        int used = 0;
        for (std::size_t i = start; i < line.size(); ++i) {
            if (i > start && MayBreakBetween(line[i - 1].code, line[i].code)) lastBreak = i;
            used += Columns(line[i].code);
            // A blank at the end of a line goes with the line end, so it never overflows.
            if (used > columns && i > start && line[i].code != U' ') {
                end = lastBreak > start ? lastBreak : i;  // inside a name only when nothing else is left
                next = end;
                break;
            }
        }
        while (next < line.size() && line[next].code == U' ') ++next;
        while (end > start && line[end - 1].code == U' ' && end < line.size()) --end;
        if (!first) out += '\n';
        if (end > start) out.append(text.substr(line[start].begin, line[end - 1].end - line[start].begin));
        first = false;
        start = next;
    }
}

}  // namespace

std::string WrappedForBox(const std::string& text, int columns) {
    if (columns < 1) columns = 1;
    const std::vector<Character> characters = Characters(text);
    std::string out;
    std::vector<Character> line;
    for (std::size_t i = 0; i <= characters.size(); ++i) {
        if (i < characters.size() && characters[i].code != U'\n') {
            line.push_back(characters[i]);
            continue;
        }
        WrapLine(text, line, columns, out);
        if (i < characters.size()) out += '\n';
        line.clear();
    }
    return out;
}

}  // namespace zandrel
