#pragma once

#include "dialog_layer/win_types.h"

namespace zandrel {

// Start-up services of the original platform. The application calls them
// in their place, so its start-up reads the same with every backend; a
// backend that needs none of them does nothing there.

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

void AfxEnableControlContainer();

// Support of shell tree and list views in dialogs.
class CShellManager {};

// The look of the controls; the native one follows the desktop's theme.
class CNativeVisualManager {};

class CVisualManager {
public:
    template <class Manager>
    static void SetDefaultManager() {}
};

}  // namespace zandrel
