/*
 * Wraps the system's painting of a window, icon drawing and system metrics for the layer. CPaintDC
 * opens a paint session only for a window with a handle; otherwise GetSafeHdc gives null and
 * DrawIcon false.
 */
#include "platform/paint.h"

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_dialog_window.h"
#include "platform/wnd.h"

// A paint context is the system's paint of one window, BeginPaint to EndPaint.
class PaintContext final : public win32::PaintSession {
public:
    using PaintSession::PaintSession;
};

CPaintDC::CPaintDC(CWnd* window) {
    if (window != nullptr && window->GetSafeHwnd() != nullptr) {
        m_context = std::make_unique<PaintContext>(window->GetSafeHwnd());
    }
}

// Releasing m_context ends the paint.
CPaintDC::~CPaintDC() = default;

HDC CPaintDC::GetSafeHdc() const { return m_context != nullptr ? m_context->dc() : nullptr; }

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    return m_context != nullptr && win32::DrawIconAt(m_context->dc(), x, y, NativeIconOf(icon, true));
}

int GetSystemMetrics(int index) { return win32::SystemMetric(index); }
