#pragma once

#include <climits>
#include <cstdint>

// The system's headers complete these same names, so they stay global.
struct HWND__;
struct HDC__;

namespace zandrel {

// The handful of Win32 types and values that the dialog code is written in.
// Numeric values are the original platform's, so that code and templates
// read the same as on it.

using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

// Opaque handles: the backend alone knows what a window or a paint
// context is. The form is the original platform's, so its own headers
// complete the same names.
using HWND = ::HWND__*;
using HDC = ::HDC__*;

struct POINT {
    int x = 0;
    int y = 0;

    friend bool operator==(const POINT&, const POINT&) = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    friend bool operator==(const CRect&, const CRect&) = default;
};

// On this platform a path may be as long as the file system allows.
inline constexpr int MAX_PATH = PATH_MAX;

// Dialog results and standard command identifiers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_HELP = 57670;

// List box results.
inline constexpr int LB_ERR = -1;

// Message box types.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONMASK = 0x000000F0;

// Messages the dialog code sends or handles by name.
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Relations of GetWindow.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Virtual keys.
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_DELETE = 0x2E;

// System commands and metrics.
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// Menu item flags.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

}  // namespace zandrel
