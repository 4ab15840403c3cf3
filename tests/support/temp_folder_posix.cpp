/*
 * Builds and removes temporary folder trees with plain POSIX calls. The constructor makes a
 * uniquely named folder, and the Make and Write methods turn a relative name into a full path,
 * create its missing parents and then the item itself. Failures while creating throw with the
 * system's reason, whereas the destructor removes what it can and ignores the rest. Removal works
 * through open folder descriptors, not full paths.
 */
#include "support/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zandrel {

namespace {

// Reads errno, so it has to be called before another system call can overwrite it.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Removes everything below the open folder `fd` by names relative to it, so
// that trees deeper than the longest path the system accepts go too.
void RemoveContents(int fd) {
    // Takes over `fd`: once fdopendir succeeds the stream owns it and closedir closes it; on
    // failure it is closed here.
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    // All names are gathered before anything is deleted, because readdir gives no firm promise
    // about entries of a folder that changes during the scan.
    std::vector<std::string> names;
    while (const dirent* found = readdir(dir)) {
        if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0) {
            names.emplace_back(found->d_name);
        }
    }
    for (const std::string& name : names) {
        // Without AT_REMOVEDIR this removes files, FIFOs, sockets and links themselves, never a
        // link's target, and fails on a folder.
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) continue;
        // Only folders are left; a test may have locked one.
        fchmodat(dirfd(dir), name.c_str(), 0700, 0);
        // O_NOFOLLOW keeps the recursion inside the tree should the name be a link. Each level
        // keeps its own folder open until its children are done.
        const int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        RemoveContents(child);
        unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
    }
    closedir(dir);
}

// Creates the folders above the last component only. The search starts at 1 to pass over the
// leading slash: "/tmp/a/b" makes "/tmp" and "/tmp/a", and leaves "b" to the caller. Folders that
// exist already are accepted.
void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot create folder", parent);
    }
}

}  // namespace

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zandrel-payload-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create temporary folder", pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) RemoveContents(fd);
    rmdir(path_.c_str());
}

std::string TempFolder::Path(const std::string& relative) const {
    return path_ + "/" + relative;
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParents(path);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot create folder", path);
    return path;
}

std::string TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    MakeParents(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create file", path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop goes on from `done`.
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            close(fd);
            Fail("cannot write file", path);
        }
        done += static_cast<std::size_t>(written);
    }
    close(fd);
    return path;
}

std::string TempFolder::MakeSymlink(const std::string& relative, const std::string& target) const {
    const std::string path = Path(relative);
    MakeParents(path);
    if (symlink(target.c_str(), path.c_str()) != 0) Fail("cannot create link", path);
    return path;
}

std::string TempFolder::MakeFifo(const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParents(path);
    if (mkfifo(path.c_str(), 0644) != 0) Fail("cannot create FIFO", path);
    return path;
}

std::string TempFolder::MakeSocket(const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParents(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address holds the path inline and needs room for its NUL: with a 108-byte sun_path, 107
    // bytes still fit.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fail("cannot create socket", path);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);  // the socket file stays behind
    if (bound != 0) Fail("cannot bind socket", path);
    return path;
}

bool SupportsPosixSpecialFiles() {
    return true;
}

void SetModificationTime(const std::string& path, std::int64_t unixSeconds) {
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unixSeconds), 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Fail("cannot set the time of", path);
}

}  // namespace zandrel
