/*
 * Draws on a window through a painter that lives as long as the paint context. Without a window
 * the painter stays null and DrawIcon returns false.
 */
#include "platform/paint.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "platform/qt/qt_icon.h"
#include "platform/qt/qt_widgets.h"
#include "platform/wnd.h"

// A paint context's handle is the address of its painter.
class PaintContext final : public QPainter {
public:
    using QPainter::QPainter;
};

CPaintDC::CPaintDC(CWnd* window) {
    if (window != nullptr && window->GetSafeHwnd() != nullptr) {
        m_context = std::make_unique<PaintContext>(WidgetOf(window->GetSafeHwnd()));
    }
}

CPaintDC::~CPaintDC() = default;

// Cast to QPainter before it becomes a handle, because CWnd::BackendMessage turns the handle back
// into a QPainter pointer.
HDC CPaintDC::GetSafeHdc() const { return reinterpret_cast<HDC>(static_cast<QPainter*>(m_context.get())); }

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    if (m_context == nullptr || icon == nullptr) {
        return false;
    }
    const int width = GetSystemMetrics(SM_CXICON);
    const int height = GetSystemMetrics(SM_CYICON);
    IconOfHandle(icon).paint(m_context.get(), x, y, width, height);
    return true;
}

int GetSystemMetrics(int index) {
    // Both icon measures read the same style metric; any other index gives 0.
    if (index == SM_CXICON || index == SM_CYICON) {
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    }
    return 0;
}
