/*
 * Builds and removes temporary folder trees through std::filesystem. Paths are kept as UTF-8
 * strings with backslashes and are converted by PathOf just before a library or system call.
 * Folders and files are really created, with missing parents made first, while links, FIFOs and
 * sockets always throw. Creation errors reach the caller as exceptions, but removal in the
 * destructor ignores them.
 */
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_folder.h"

namespace zandrel {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 text; std::filesystem reads plain char in another encoding here.
fs::path PathOf(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void MakeParents(const std::string& path) {
    fs::create_directories(PathOf(path).parent_path());
}

// Being noreturn, it lets the callers below end without a return statement.
[[noreturn]] void NoSpecialFiles(const std::string& path) {
    throw std::runtime_error("no symbolic links, FIFOs or sockets on Windows: " + path +
                             " (skip when SupportsPosixSpecialFiles() is false)");
}

}  // namespace

bool SupportsPosixSpecialFiles() {
    return false;
}

TempFolder::TempFolder() {
    // The process id separates programs running at once, and the atomic counter separates folders
    // within one process, also across threads.
    static std::atomic<unsigned> counter{0};
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        const fs::path candidate =
            base / ("zandrel-payload-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
        // false when it exists already: try the next name.
        if (fs::create_directory(candidate)) {
            path_ = TextOf(candidate);
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload is used because an exception leaving a destructor would end the
    // program.
    fs::remove_all(PathOf(path_), ignored);
}

// Only `relative` is converted: "a/b" becomes path_ followed by "\a\b".
std::string TempFolder::Path(const std::string& relative) const {
    std::string native = relative;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    return path_ + "\\" + native;
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    const std::string path = Path(relative);
    fs::create_directories(PathOf(path));
    return path;
}

std::string TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    MakeParents(path);
    std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, since buffered bytes may reach the disk only now and a failed flush
    // shows in the stream's state.
    file.close();
    if (!file) throw std::runtime_error("cannot write file " + path);
    return path;
}

std::string TempFolder::MakeSymlink(const std::string& relative, const std::string&) const {
    NoSpecialFiles(Path(relative));
}

std::string TempFolder::MakeFifo(const std::string& relative) const {
    NoSpecialFiles(Path(relative));
}

std::string TempFolder::MakeSocket(const std::string& relative) const {
    NoSpecialFiles(Path(relative));
}

void SetModificationTime(const std::string& path, std::int64_t unixSeconds) {
    // FILETIME counts 100 ns from 1601-01-01, 11,644,473,600 seconds before 1970.
    const std::uint64_t units = static_cast<std::uint64_t>((unixSeconds + 11644473600LL) * 10000000LL);
    // Splits the count into its 32-bit halves. For 0 seconds it is 116444736000000000, or
    // 0x019DB1DED53E8000, giving low 0xD53E8000 and high 0x019DB1DE.
    const FILETIME time{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
    HANDLE handle =
        CreateFileW(PathOf(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The null pointers leave the creation and access times unchanged.
    const bool set = handle != INVALID_HANDLE_VALUE && SetFileTime(handle, nullptr, nullptr, &time);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!set) throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace zandrel
