#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "base/text.h"
#include "cli/terminal.h"

namespace zandrel {

namespace {

// Standard output written with write(2), so that the first failure keeps its
// errno: through stdio a failed flush drops the buffer, and later calls no
// longer tell why.
class OutputBuffer final : public std::streambuf {
public:
    OutputBuffer() { setp(bytes_, bytes_ + sizeof bytes_); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    int error() const { return error_; }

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
    // After a failure the rest is dropped: it could only come out with a gap.
    bool Write() {
        const char* at = pbase();
        while (error_ == 0 && at < pptr()) {
            const ssize_t written = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
            if (written >= 0) {
                at += written;
            } else if (errno != EINTR) {
                error_ = errno;
            }
        }
        setp(bytes_, bytes_ + sizeof bytes_);
        return error_ == 0;
    }

    char bytes_[64 * 1024];
    int error_ = 0;
};

// Never destroyed: std::cerr, tied to standard output, flushes it as the
// standard streams end, after every static of ours is gone.
OutputBuffer& StandardOutputBuffer() {
    static OutputBuffer& buffer = *new OutputBuffer;
    return buffer;
}

}  // namespace

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::ostream& StandardOutput() {
    static std::ostream& stream = *new std::ostream(&StandardOutputBuffer());
    // On a terminal each line shows at once, as stdio's line buffering has it.
    static const bool prepared = [] {
        if (::isatty(STDOUT_FILENO) == 1) stream.setf(std::ios::unitbuf);
        return true;
    }();
    static_cast<void>(prepared);
    return stream;
}

std::ostream& StandardError() {
    // What waits on standard output goes out before anything written here.
    static const bool tied = [] {
        std::cerr.tie(&StandardOutput());
        return true;
    }();
    static_cast<void>(tied);
    return std::cerr;
}

bool FlushStandardOutput(std::string& reason) {
    StandardOutput().flush();
    const int error = StandardOutputBuffer().error();
    if (error == 0 && !StandardOutput().fail()) return true;
    if (error != 0) reason = ErrnoText(error);
    return false;
}

bool StandardErrorWritten() {
    std::cerr.flush();
    return !std::cerr.fail() && std::ferror(stderr) == 0;
}

}  // namespace zandrel
