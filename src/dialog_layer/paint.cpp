/*
 * Opens a window's paint session for as long as the context object lives and draws through it.
 */
#include "dialog_layer/paint.h"

#include "dialog_layer/wnd.h"

namespace zandrel {

CPaintDC::CPaintDC(CWnd* window) {
    // A null window or one without a handle opens no session; GetSafeHdc then gives null and
    // DrawIcon false.
    if (window != nullptr && window->GetSafeHwnd() != nullptr) {
        session_ = backend::BeginPaint(window->GetSafeHwnd());
    }
}

CPaintDC::~CPaintDC() = default;

HDC CPaintDC::GetSafeHdc() const {
    return session_ != nullptr ? backend::DcOf(*session_) : nullptr;
}

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    return session_ != nullptr && icon != nullptr && backend::DrawIcon(backend::DcOf(*session_), x, y, icon);
}

int GetSystemMetrics(int index) {
    return backend::SystemMetric(index);
}

}  // namespace zandrel
