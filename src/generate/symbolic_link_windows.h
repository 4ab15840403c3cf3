#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// The file a Windows symbolic link names, from the link's reparse data as
// FSCTL_GET_REPARSE_POINT gives it; a relative target is taken from the
// link's own folder. Nothing for data that is not a well-formed symbolic
// link (a junction, say, or data cut short).
std::optional<std::wstring> SymbolicLinkTarget(const std::vector<unsigned char>& reparseData,
                                               const std::wstring& linkPath);

}  // namespace zandrel
