#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <iostream>
#include <streambuf>

#include "base/windows_text.h"
#include "cli/terminal.h"

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

// The length of the complete UTF-8 sequences at the start of `size` bytes:
// a sequence cut by the end of the buffer waits for the rest of its bytes.
std::size_t CompleteLength(const char* bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// UTF-8 text to a console as UTF-16 (WriteConsoleW): the console shows it
// right in any code page, where bytes would be read in the console's own.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) { setp(m_bytes, m_bytes + sizeof m_bytes); }
    ~ConsoleBuffer() override { Write(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (!Write()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Write() ? 0 : -1; }

private:
    // Writes the complete sequences and keeps the few bytes of one cut short.
    bool Write() {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t complete = CompleteLength(pbase(), size);
        const std::wstring text = zandrel::WideFromUtf8(std::string_view(pbase(), complete));
        bool written = true;
        for (std::size_t at = 0; at < text.size() && written;) {
            // In pieces the console takes at once, never between the halves of a surrogate pair.
            std::size_t piece = std::min<std::size_t>(text.size() - at, kPiece);
            if (at + piece < text.size() && IS_HIGH_SURROGATE(text[at + piece - 1])) --piece;
            DWORD done = 0;
            written = WriteConsoleW(m_console, text.data() + at, static_cast<DWORD>(piece), &done, nullptr) != FALSE;
            at += piece;
        }
        const std::size_t rest = size - complete;
        std::char_traits<char>::move(m_bytes, pbase() + complete, rest);
        setp(m_bytes, m_bytes + sizeof m_bytes);
        pbump(static_cast<int>(rest));
        return written;
    }

    static constexpr std::size_t kPiece = 8192;
    HANDLE m_console;
    char m_bytes[4096];
};

}  // namespace

// A console, not merely a character device: NUL is one too.
bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i) utf8.push_back(zandrel::Utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

std::ostream& StandardOutput() {
    static const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsConsole(handle)) return std::cout;
    static ConsoleBuffer buffer(handle);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    static const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!IsConsole(handle)) return std::cerr;
    static ConsoleBuffer buffer(handle);
    static std::ostream stream(&buffer);
    // As std::cerr: every write goes out at once, after what waits on standard output.
    static const bool prepared = [] {
        stream.setf(std::ios::unitbuf);
        stream.tie(&StandardOutput());
        return true;
    }();
    static_cast<void>(prepared);
    return stream;
}
