/*
 * Changes files through descriptors and reads their times with stat, giving both times as
 * nanoseconds in one 64-bit number. The modification time can be put back after a write, but the
 * change time cannot be set this way and still moves on, which is why WaitUntilChangesShow
 * compares only that one.
 */
#include "file_change.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zandrel {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// The cast comes first so that the product is computed in 64 bits even where time_t is narrower.
std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

FileTimes TimesOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) Fail("cannot stat", path);
    return {Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

void OverwriteInPlace(const std::string& path, const std::string& bytes, std::optional<std::int64_t> modified) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path);
    // A short write counts as failure.
    const bool written = pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    bool timed = true;
    if (modified) {
        // Access time left as it is.
        const timespec times[2] = {{0, UTIME_OMIT}, {*modified / 1000000000, *modified % 1000000000}};
        timed = futimens(fd, times) == 0;
    }
    close(fd);
    if (!written || !timed) Fail("cannot overwrite", path);
}

void WaitUntilChangesShow(const std::string& path, const std::string& probe) {
    const std::int64_t changed = TimesOf(path).changed;
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create", probe);
    // Each change of mode is a change of the probe, stamped with the clock
    // the file system stamps every change with.
    for (mode_t mode = 0600;; mode ^= 0040) {
        struct stat st;
        if (fchmod(fd, mode) != 0 || fstat(fd, &st) != 0) Fail("cannot change", probe);
        // An equal time is not enough: a write made now could still be given the same stamp.
        if (Nanoseconds(st.st_ctim) > changed) break;
    }
    close(fd);
}

}  // namespace zandrel
