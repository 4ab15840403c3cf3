#include "dialog_layer/paint.h"

#include "dialog_layer/wnd.h"

namespace zandrel {

CPaintDC::CPaintDC(CWnd* window) {
    if (window != nullptr && window->GetSafeHwnd() != nullptr) {
        m_session = backend::BeginPaint(window->GetSafeHwnd());
    }
}

CPaintDC::~CPaintDC() = default;

HDC CPaintDC::GetSafeHdc() const {
    return m_session != nullptr ? backend::DcOf(*m_session) : nullptr;
}

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    return m_session != nullptr && icon != nullptr && backend::DrawIcon(backend::DcOf(*m_session), x, y, icon);
}

int GetSystemMetrics(int index) {
    return backend::SystemMetric(index);
}

}  // namespace zandrel
