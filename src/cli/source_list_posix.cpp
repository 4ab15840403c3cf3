/*
 * Reads a list's bytes through POSIX descriptors and looks up environment variables, passing the
 * bytes on without conversion.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/status.h"
#include "cli/source_list.h"

namespace zandrel {

bool ReadListFile(const std::string& path, std::string& bytes, std::string& reason) {
    // Blocking, so that a pipe such as bash's <(find …) is read as it fills.
    const bool standardInput = path == "-";
    const int descriptor = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = ErrnoError(errno).text;
        return false;
    }
    bool read = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = ErrnoError(errno).text;
            read = false;
        }
        // End of input and failure both leave here, so the descriptor is closed either way; what
        // was read before a failure stays in bytes.
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!standardInput) ::close(descriptor);
    return read;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // A variable set to nothing gives an empty string, not nullopt.
    return std::string(value);
}

}  // namespace zandrel
