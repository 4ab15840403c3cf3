#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>

#include "base/io_chunk.h"
#include "base/windows_error.h"
#include "base/windows_text.h"
#include "cli/terminal.h"

namespace zandrel {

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

// Standard output's buffer; remembers the system's code for the first write
// that failed, after which the rest is dropped: it could only come out with
// a gap.
class OutputBuffer : public std::streambuf {
public:
    DWORD error() const { return error_; }

protected:
    OutputBuffer() { setp(bytes_, bytes_ + sizeof bytes_); }

    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Flush() ? 0 : -1; }

    // Writes what it can of the `size` bytes at `bytes`; returns how many it took.
    virtual std::size_t Write(const char* bytes, std::size_t size) = 0;

    void Fail() {
        if (error_ == 0) error_ = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    }

private:
    bool Flush() {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t taken = error_ == 0 ? Write(pbase(), size) : size;
        const std::size_t rest = error_ == 0 ? size - taken : 0;
        std::char_traits<char>::move(bytes_, pbase() + taken, rest);
        setp(bytes_, bytes_ + sizeof bytes_);
        pbump(static_cast<int>(rest));
        return error_ == 0;
    }

    char bytes_[4096];
    DWORD error_ = 0;
};

// UTF-8 text to a console as UTF-16 (WriteConsoleW): the console shows it
// right in any code page, where bytes would be read in the console's own.
class ConsoleBuffer final : public OutputBuffer {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { pubsync(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    // Writes the complete sequences and keeps the few bytes of one cut short.
    std::size_t Write(const char* bytes, std::size_t size) override {
        const std::size_t complete = CompleteLength(bytes, size);
        const std::wstring text = WideFromUtf8(std::string_view(bytes, complete));
        for (std::size_t at = 0; at < text.size();) {
            // In pieces the console takes at once, never between the halves of a surrogate pair.
            std::size_t piece = std::min<std::size_t>(text.size() - at, kPiece);
            if (at + piece < text.size() && IS_HIGH_SURROGATE(text[at + piece - 1])) --piece;
            DWORD done = 0;
            if (!WriteConsoleW(console_, text.data() + at, static_cast<DWORD>(piece), &done, nullptr)) {
                Fail();
                break;
            }
            at += piece;
        }
        return complete;
    }

private:
    static constexpr std::size_t kPiece = 8192;
    HANDLE console_;
};

// Text to a file or a pipe, lines ending in CR LF as the C runtime's text
// mode wrote them, which scripts reading the output may rely on.
class FileBuffer final : public OutputBuffer {
public:
    explicit FileBuffer(HANDLE file) : file_(file) {}
    ~FileBuffer() override { pubsync(); }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

protected:
    std::size_t Write(const char* bytes, std::size_t size) override {
        std::string text;
        text.reserve(size + size / 16);
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\n') text.push_back('\r');
            text.push_back(bytes[i]);
        }
        std::size_t at = 0;
        while (at < text.size()) {
            DWORD done = 0;
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, kMaxIoChunk));
            if (!WriteFile(file_, text.data() + at, piece, &done, nullptr)) {
                Fail();
                break;
            }
            at += done;
        }
        return size;
    }

private:
    HANDLE file_;
};

// Never destroyed, as the stream over it: std::cerr, tied to standard
// output, flushes it as the standard streams end, after our statics.
OutputBuffer& StandardOutputBuffer() {
    static const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(handle)) {
        static ConsoleBuffer& console = *new ConsoleBuffer(handle);
        return console;
    }
    static FileBuffer& file = *new FileBuffer(handle);
    return file;
}

}  // namespace

// A console, not merely a character device: NUL is one too.
bool StandardErrorIsTerminal() {
    return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i) utf8.push_back(Utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

std::ostream& StandardOutput() {
    static std::ostream& stream = *new std::ostream(&StandardOutputBuffer());
    return stream;
}

std::ostream& StandardError() {
    static const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!IsConsole(handle)) {
        static const bool tied = [] {
            std::cerr.tie(&StandardOutput());
            return true;
        }();
        static_cast<void>(tied);
        return std::cerr;
    }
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

bool FlushStandardOutput(std::string& reason) {
    StandardOutput().flush();
    const DWORD error = StandardOutputBuffer().error();
    if (error == 0 && !StandardOutput().fail()) return true;
    if (error != 0) reason = WindowsError(error).text;
    return false;
}

bool StandardErrorWritten() {
    std::ostream& err = StandardError();
    err.flush();
    return !err.fail();
}

}  // namespace zandrel
