#pragma once

#include "platform/win_types.h"

// Start-up services of the original platform that have nothing to do here.
// The application still calls them in their place, so its start-up reads
// the same on every platform.

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;

// Qt's widgets need no registration.
inline bool InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return true; }

// Dialogs here host no embedded controls of other programs.
inline void AfxEnableControlContainer() {}

// Shell tree and list views in dialogs need no support object here.
class CShellManager {};

// Qt's widgets follow the desktop's theme by themselves.
class CNativeVisualManager {};

class CVisualManager {
public:
    template <class Manager>
    static void SetDefaultManager() {}
};
