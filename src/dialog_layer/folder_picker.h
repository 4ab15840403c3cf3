#pragma once

#include <optional>
#include <string>

#include "dialog_layer/win_types.h"

namespace zandrel {

// BIF_RETURNONLYFSDIRS: the picker offers file-system folders only.
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;

// The shell's folder picker owned by `owner` (may be null) under `title`,
// opened on `initialSelection` (none when empty), with the BIF_ `flags`.
// The chosen folder's path; nothing when the picker was cancelled or the
// path does not fit MAX_PATH with its NUL, as the shell's conversion of its
// answer to a path fails then.
std::optional<std::string> BrowseForFolderPath(HWND owner, const std::string& title, UINT flags,
                                               const std::string& initialSelection = {});

}  // namespace zandrel
