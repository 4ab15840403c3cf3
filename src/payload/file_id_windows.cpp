#include "payload/file_id.h"

#include <windows.h>

#include <io.h>

#include "base/windows_handle.h"
#include "base/windows_path.h"

namespace zandrel {

namespace {

std::optional<FileId> IdOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace

std::optional<FileId> FileIdOfPath(const std::string& path) {
    // The extended-length path reaches the file the walk listed, also past
    // MAX_PATH and when its name ends in a dot or a space.
    const std::optional<std::wstring> wide = ExtendedLengthPath(path);
    if (!wide) return std::nullopt;
    // No access asked for and every sharing allowed: the question must not
    // fail because another process holds the file open, or lock it.
    // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
    const WindowsHandle handle(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) return std::nullopt;
    return IdOfHandle(handle.get());
}

std::optional<FileId> FileIdOfDescriptor(int descriptor) {
    // The C runtime's invalid-parameter handler may end the process on a
    // descriptor that is not open.
    if (descriptor < 0) return std::nullopt;
    const intptr_t handle = _get_osfhandle(descriptor);
    if (handle == -1) return std::nullopt;
    return IdOfHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace zandrel
