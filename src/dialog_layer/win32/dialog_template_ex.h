#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_layer/dialog_template.h"

namespace zandrel {

// A dialog template in the system's extended in-memory form: DLGTEMPLATEEX,
// then one DLGITEMTEMPLATEEX per control, each starting on a DWORD
// boundary, little-endian, texts in UTF-16. DialogBoxIndirectParamW and
// CreateDialogIndirectParamW read it as it is. Styles in `withoutStyles`
// are left out of the dialog's own style.
std::vector<std::uint8_t> BuildDialogTemplateEx(const DialogTemplate& dialog, std::uint32_t withoutStyles = 0);

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

// Window class atoms of the system's predefined controls, as templates name them.
inline constexpr std::uint16_t kButtonAtom = 0x0080;
inline constexpr std::uint16_t kEditAtom = 0x0081;
inline constexpr std::uint16_t kStaticAtom = 0x0082;
inline constexpr std::uint16_t kListBoxAtom = 0x0083;

// Every control of a template is a visible child window.
inline constexpr std::uint32_t kControlBaseStyle = 0x40000000 | 0x10000000;  // WS_CHILD | WS_VISIBLE

}  // namespace zandrel
