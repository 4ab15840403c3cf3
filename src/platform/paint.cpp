/*
 * Holds a painter on a window for the life of a paint context and draws icons at the style's large
 * icon size.
 */
#include "platform/paint.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "platform/wnd.h"

CPaintDC::CPaintDC(CWnd* window) {
    // Without a window there is no painter, and DrawIcon returns false.
    if (window != nullptr && window->GetSafeHwnd() != nullptr) {
        m_painter = std::make_unique<QPainter>(window->GetSafeHwnd());
    }
}

CPaintDC::~CPaintDC() = default;

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    if (m_painter == nullptr || icon == nullptr) {
        return false;
    }
    const int width = GetSystemMetrics(SM_CXICON);
    const int height = GetSystemMetrics(SM_CYICON);
    IconOfHandle(icon).paint(m_painter.get(), x, y, width, height);
    return true;
}

int GetSystemMetrics(int index) {
    // Width and height share one metric, so icons are square.
    if (index == SM_CXICON || index == SM_CYICON) {
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    }
    return 0;
}
