/*
 * Changes files through Win32 handles and reads their times as 64-bit counts of 100 ns. Open and
 * BasicInfo do the shared work and throw on failure, so callers go on only with a valid handle or
 * filled-in times.
 */
#include "file_change.h"

#include <windows.h>

#include <stdexcept>

namespace zandrel {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": error " + std::to_string(GetLastError()));
}

std::wstring Wide(const std::string& text) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the byte count is always room
    // enough; the resize then cuts to the length written.
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
    // Full sharing lets the file be opened here while another handle has it open for reading or
    // writing.
    HANDLE file = CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot open", path);
    return file;
}

FILE_BASIC_INFO BasicInfo(HANDLE file, const std::string& path) {
    FILE_BASIC_INFO info;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) Fail("cannot read the times of", path);
    return info;
}

}  // namespace

FileTimes TimesOf(const std::string& path) {
    HANDLE file = Open(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    const FILE_BASIC_INFO info = BasicInfo(file, path);
    CloseHandle(file);
    return {info.LastWriteTime.QuadPart, info.ChangeTime.QuadPart};
}

void OverwriteInPlace(const std::string& path, const std::string& bytes, std::optional<std::int64_t> modified) {
    HANDLE file = Open(path, GENERIC_WRITE, OPEN_EXISTING);
    DWORD written = 0;
    bool done =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    // The time is set after the data, since the write itself would move it.
    if (done && modified) {
        FILETIME time;
        time.dwLowDateTime = static_cast<DWORD>(*modified);
        // The unsigned cast makes the shift bring in zeros: 0x100000002 splits into high 1 and low
        // 2.
        time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(*modified) >> 32);
        done = SetFileTime(file, nullptr, nullptr, &time);
    }
    CloseHandle(file);
    if (!done) Fail("cannot overwrite", path);
}

void WaitUntilChangesShow(const std::string& path, const std::string& probe) {
    const std::int64_t changed = TimesOf(path).changed;
    // Reading the times needs FILE_READ_ATTRIBUTES, which GENERIC_WRITE does not include.
    HANDLE file = Open(probe, GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
    // Each write is a change of the probe, stamped with the clock the file
    // system stamps every change with.
    for (;;) {
        DWORD written = 0;
        // Going back to the start makes every pass overwrite the same byte, so the probe does not
        // grow.
        if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !WriteFile(file, "x", 1, &written, nullptr)) {
            Fail("cannot change", probe);
        }
        const std::int64_t probeChanged = BasicInfo(file, probe).ChangeTime.QuadPart;
        // A change time that stayed 0 would never get past `changed`, and the loop would not end.
        if (probeChanged == 0) Fail("no change time is kept for", probe);
        if (probeChanged > changed) break;
    }
    CloseHandle(file);
}

}  // namespace zandrel
