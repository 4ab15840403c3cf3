#include "generate/symbolic_link_windows.h"

#include <cstdint>

namespace zandrel {

namespace {

// REPARSE_DATA_BUFFER for IO_REPARSE_TAG_SYMLINK, little-endian: the tag,
// the length of what follows the first eight bytes, then the offsets and
// lengths in bytes of the substitute and print names within the path
// buffer, the flags and the path buffer itself.
constexpr std::uint32_t kSymbolicLinkTag = 0xA000000C;  // IO_REPARSE_TAG_SYMLINK
constexpr std::size_t kTagOffset = 0;
constexpr std::size_t kDataLengthOffset = 4;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kSubstituteOffsetOffset = 8;
constexpr std::size_t kSubstituteLengthOffset = 10;
constexpr std::size_t kFlagsOffset = 16;
constexpr std::size_t kPathBufferOffset = 20;
constexpr std::uint32_t kRelative = 1;  // SYMLINK_FLAG_RELATIVE

std::uint32_t Load(const std::vector<unsigned char>& data, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{data[offset + i]} << (8 * i);
    return value;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::optional<std::wstring> SymbolicLinkTarget(const std::vector<unsigned char>& reparseData,
                                               const std::wstring& linkPath) {
    if (reparseData.size() < kPathBufferOffset || Load(reparseData, kTagOffset, 4) != kSymbolicLinkTag) {
        return std::nullopt;
    }
    const std::size_t end = kHeaderSize + Load(reparseData, kDataLengthOffset, 2);
    const std::size_t nameOffset = kPathBufferOffset + Load(reparseData, kSubstituteOffsetOffset, 2);
    const std::size_t nameLength = Load(reparseData, kSubstituteLengthOffset, 2);
    if (end > reparseData.size() || nameOffset + nameLength > end || nameLength % 2 != 0 || nameLength == 0) {
        return std::nullopt;
    }
    std::wstring name(nameLength / 2, L'\0');
    for (std::size_t i = 0; i < name.size(); ++i) {
        name[i] = static_cast<wchar_t>(Load(reparseData, nameOffset + 2 * i, 2));
    }
    if ((Load(reparseData, kFlagsOffset, 4) & kRelative) != 0) {
        const std::size_t slash = linkPath.find_last_of(L"\\/");
        return (slash == std::wstring::npos ? std::wstring() : linkPath.substr(0, slash + 1)) + name;
    }
    // An absolute target is an NT path: \??\D:\... or \??\UNC\server\share\...
    if (StartsWith(name, L"\\??\\UNC\\")) return L"\\\\" + name.substr(8);
    if (StartsWith(name, L"\\??\\")) return name.substr(4);
    return name;
}

}  // namespace zandrel
