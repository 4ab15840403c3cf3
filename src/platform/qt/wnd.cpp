/*
 * Implements window objects and the handle functions over Qt widgets: a handle is turned into its
 * widget, the widget is read or changed, and widgets found are returned as handles. A CWnd reaches
 * its widget through a WindowLink, which does not own it. Control ids and styles come from
 * properties that were put on the widgets when the dialog was built, while icons and the system
 * menu are kept in the CWnd itself.
 */
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include "platform/modal_services.h"
#include "platform/qt/qt_icon.h"
#include "platform/qt/qt_widgets.h"
#include "platform/win_app.h"
#include "platform/window_styles.h"

// Follows the widget, so that a CWnd forgets a widget that went away.
class WindowLink {
public:
    explicit WindowLink(QWidget* widget) : widget(widget) {}

    // QPointer turns null by itself when Qt destroys the widget.
    QPointer<QWidget> widget;
};

namespace {

std::string ToNarrow(const QString& text) { return text.toStdString(); }

QString FromNarrow(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString WidgetText(const QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
    // Tested first, so that a top-level widget gives its title whatever its class; a child of a
    // class not listed below gives an empty string.
    if (widget->isWindow()) {
        return widget->windowTitle();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    return {};
}

void SetWidgetText(QWidget* widget, const QString& text) {
    if (widget == nullptr) {
        return;
    }
    if (widget->isWindow()) {
        widget->setWindowTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    }
}

CWnd::CWnd() = default;

// Defaulted here because deleting m_link needs the complete WindowLink type.
CWnd::~CWnd() = default;

HWND CWnd::GetSafeHwnd() const { return m_link != nullptr ? HandleOf(m_link->widget.data()) : nullptr; }

bool CWnd::Attach(HWND window) {
    // Refused while a live widget is attached; once that widget is gone, a new one can be attached
    // without calling Detach first.
    if (window == nullptr || GetSafeHwnd() != nullptr) {
        return false;
    }
    m_link = std::make_unique<WindowLink>(WidgetOf(window));
    return true;
}

void CWnd::Detach() {
    // Drops the link and leaves the widget alone. The icons and menu go as well, so that a window
    // attached later does not inherit them.
    m_link.reset();
    m_bigIcon = nullptr;
    m_smallIcon = nullptr;
    m_systemMenu.reset();
}

void CWnd::SetWindowText(const std::string& text) { SetWidgetText(WidgetOf(GetSafeHwnd()), FromNarrow(text)); }

std::string CWnd::GetWindowText() const { return WindowText(GetSafeHwnd()); }

HWND CWnd::GetDlgItem(int id) const {
    QWidget* window = WidgetOf(GetSafeHwnd());
    if (window == nullptr) {
        return nullptr;
    }
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant childId = child->property(kControlIdProperty);
        // The validity check matters for id 0: a child without the property would convert to 0 and
        // match. When ids repeat, the first child found wins.
        if (childId.isValid() && childId.toInt() == id) {
            return HandleOf(child);
        }
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int id, const std::string& text) {
    SetWidgetText(WidgetOf(GetDlgItem(id)), FromNarrow(text));
}

std::string CWnd::GetDlgItemText(int id) const { return WindowText(GetDlgItem(id)); }

bool CWnd::IsIconic() const {
    const QWidget* window = WidgetOf(GetSafeHwnd());
    return window != nullptr && window->isMinimized();
}

void CWnd::GetClientRect(CRect* rect) const {
    *rect = CRect{};
    if (const QWidget* window = WidgetOf(GetSafeHwnd())) {
        // Right and bottom are the size itself, so a window of 300 by 200 gives 300 and 200.
        rect->right = window->width();
        rect->bottom = window->height();
    }
}

void CWnd::SetIcon(HICON icon, bool bigIcon) {
    (bigIcon ? m_bigIcon : m_smallIcon) = icon;
    // Without a window the icon is just remembered for GetIcon.
    if (QWidget* window = WidgetOf(GetSafeHwnd())) {
        // One window icon here holds every size; the big icon's images win.
        window->setWindowIcon(IconOfHandle(m_bigIcon != nullptr ? m_bigIcon : m_smallIcon));
    }
}

HICON CWnd::GetIcon(bool bigIcon) const { return bigIcon ? m_bigIcon : m_smallIcon; }

CMenu* CWnd::GetSystemMenu(bool revert) {
    // Destroys the menu, so pointers from earlier calls become invalid; the next call without
    // revert builds a new one.
    if (revert) {
        m_systemMenu.reset();
        return nullptr;
    }
    const QWidget* window = WidgetOf(GetSafeHwnd());
    if (window == nullptr || (window->property(kWindowStyleProperty).toUInt() & WS_SYSMENU) == 0) {
        return nullptr;
    }
    // Built once and then reused, so entries the caller appends are still there on later calls.
    if (m_systemMenu == nullptr) {
        // The window manager keeps move, size and the like in its own menu;
        // this one starts with the one command that means the same here.
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
    }
    return m_systemMenu.get();
}

LRESULT CWnd::BackendMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ICONERASEBKGND: {
        // A paint context's handle is the address of its painter.
        auto* painter = reinterpret_cast<QPainter*>(wParam);
        const QWidget* window = WidgetOf(GetSafeHwnd());
        if (painter != nullptr && window != nullptr) {
            painter->fillRect(window->rect(), window->palette().window());
        }
        // Reports the message as handled even when there was nothing to fill.
        return 1;
    }
    default:
        return 0;
    }
}

void CWnd::OnSysCommand(UINT id, LPARAM) {
    // The low four bits of a system command are reserved for the system and masked off: 0xF063 &
    // 0xFFF0 gives 0xF060, which is SC_CLOSE.
    if (QWidget* window = WidgetOf(GetSafeHwnd()); (id & 0xFFF0) == SC_CLOSE && window != nullptr) {
        // On a visible DialogWindow this leads to reject, so the dialog object receives IDCANCEL
        // and decides.
        window->close();
    }
}

std::string WindowText(HWND window) { return ToNarrow(WidgetText(WidgetOf(window))); }

// GW_CHILD followed by repeated GW_HWNDNEXT walks the direct children in one fixed order, ending
// with null.
HWND GetWindow(HWND window, UINT relation) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return nullptr;
    }
    if (relation == GW_OWNER) {
        // Only a top-level window has an owner here; a control's parent is not reported as one.
        return widget->isWindow() ? HandleOf(widget->parentWidget()) : nullptr;
    }
    if (relation == GW_CHILD) {
        const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? nullptr : HandleOf(children.front());
    }
    if (relation == GW_HWNDNEXT && !widget->isWindow() && widget->parentWidget() != nullptr) {
        const QList<QWidget*> siblings = widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const qsizetype next = siblings.indexOf(widget) + 1;
        // indexOf gives -1 for a widget not in the list, which makes next 0 and is ruled out. With
        // three siblings, the last one has index 2, so next is 3 and the result is null.
        return next > 0 && next < siblings.size() ? HandleOf(siblings[next]) : nullptr;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    const QWidget* widget = WidgetOf(control);
    // A widget without the property also gives 0, so 0 does not tell a missing control from one
    // without an id.
    return widget != nullptr ? widget->property(kControlIdProperty).toInt() : 0;
}

bool IsWindowVisible(HWND window) {
    const QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isVisible();
}

HWND GetFocus() { return HandleOf(QApplication::focusWidget()); }

// Window menus here are the layer's own; no CMenu names a system menu.
bool AppendNativeMenuItem(HMENU, const MenuItem&) { return false; }
