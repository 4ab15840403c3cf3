#pragma once

#include <memory>

#include "dialog_layer/backend.h"
#include "dialog_layer/icon.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

class CWnd;

// A paint context for a window; valid only inside the window's paint handler.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const;

    // Draws the icon at the system's large-icon size, upper left corner at (x, y).
    bool DrawIcon(int x, int y, HICON icon);

private:
    backend::PaintSessionPtr session_;
};

// SM_CXICON and SM_CYICON: the large-icon size. Other metrics are 0 where
// the backend has no such measure.
int GetSystemMetrics(int index);

}  // namespace zandrel
