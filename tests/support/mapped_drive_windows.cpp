/*
 * Maps a folder to a drive letter and switches the current folder, undoing each in the destructor.
 * MappedDrive first asks for the target's Unix path; the answer decides between Wine's mount
 * manager and DefineDosDeviceA, and wine_ keeps that choice so that removal goes the same way.
 * Neither constructor throws over a refused system call: callers ask mapped() or changed().
 */
#include "support/mapped_drive_windows.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace zandrel {

namespace {

// Wine's include/ddk/mountmgr.h, as of Wine 8.
struct WineUnixDrive {
    // The request starts with this struct, so the order and width of the fields must match what
    // the mount manager expects.
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;  // of a NUL-terminated Unix path after the struct
    USHORT deviceOffset;
    USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(0x6D /* MOUNTMGRCONTROLTYPE */, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Paths are UTF-8 text; std::filesystem reads plain char in another encoding here.
std::wstring WideOf(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

}  // namespace

MappedDrive::MappedDrive(std::string target) : target_(std::move(target)) {
    const std::optional<std::string> unixPath = WineUnixPath();
    wine_ = unixPath.has_value();
    const DWORD used = GetLogicalDrives();
    // Bit 0 of the mask is A, so Q is tested as bit 16. The loop stops at the first letter that
    // could be defined; if none can, device_ stays empty.
    for (char letter = 'Q'; letter <= 'Z' && device_.empty(); ++letter) {
        if ((used & (1u << (letter - 'A'))) != 0) continue;
        const std::string device = std::string(1, letter) + ":";
        if (wine_ ? DefineWineDrive(letter, unixPath) : DefineDosDeviceA(0, device.c_str(), target_.c_str())) {
            device_ = device;
        }
    }
}

MappedDrive::~MappedDrive() {
    if (device_.empty()) return;
    if (wine_) {
        DefineWineDrive(device_[0], std::nullopt);
    } else {
        // Passing the target picks this object's mapping rather than just the latest one on the
        // letter.
        DefineDosDeviceA(DDD_REMOVE_DEFINITION, device_.c_str(), target_.c_str());
    }
}

std::optional<std::string> MappedDrive::WineUnixPath() const {
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) return std::nullopt;
    const std::wstring wide = WideOf(target_);
    char* path = unixFileName(wide.c_str());
    if (path == nullptr) return std::nullopt;
    // Copied before the release, as Wine allocates the returned string on the process heap and the
    // caller must free it.
    std::string unixPath = path;
    HeapFree(GetProcessHeap(), 0, path);
    return unixPath;
}

bool MappedDrive::DefineWineDrive(char letter, const std::optional<std::string>& mountPoint) {
    // The struct and the path travel in one block. For "/tmp/a" that is 32 + 6 + 1 = 39 bytes, the
    // last being the NUL that the zero-filled vector already holds; a removal sends the 32 bytes
    // alone.
    std::vector<char> buffer(sizeof(WineUnixDrive) + (mountPoint ? mountPoint->size() + 1 : 0));
    WineUnixDrive drive{};
    drive.size = static_cast<ULONG>(buffer.size());
    drive.type = mountPoint ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    drive.letter = static_cast<WCHAR>(letter - 'A' + 'a');
    if (mountPoint) {
        drive.mountPointOffset = sizeof drive;
        std::copy(mountPoint->begin(), mountPoint->end(), buffer.begin() + sizeof drive);
    }
    std::memcpy(buffer.data(), &drive, sizeof drive);
    HANDLE manager = CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const bool done =
        DeviceIoControl(manager, kDefineUnixDrive, buffer.data(), drive.size, nullptr, 0, &returned, nullptr);
    CloseHandle(manager);
    return done;
}

CurrentFolder::CurrentFolder(const std::string& folder) {
    // With no buffer the call returns the length including the NUL, with one the length without
    // it. For "C:\tmp" that is 7 and then 6, so the second resize drops the NUL.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    previous_.resize(length);
    previous_.resize(GetCurrentDirectoryW(length, previous_.data()));
    changed_ = SetCurrentDirectoryW(WideOf(folder).c_str());
}

CurrentFolder::~CurrentFolder() {
    if (changed_) SetCurrentDirectoryW(previous_.c_str());
}

}  // namespace zandrel
