#include "platform/wnd.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "platform/modal_services.h"
#include "platform/win_app.h"
#include "platform/window_styles.h"

namespace {

std::string ToNarrow(const QString& text) { return text.toStdString(); }

QString FromNarrow(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString WidgetText(const QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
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

bool CWnd::Attach(QWidget* widget) {
    if (widget == nullptr || m_hWnd != nullptr) {
        return false;
    }
    m_hWnd = widget;
    return true;
}

void CWnd::Detach() {
    m_hWnd = nullptr;
    m_bigIcon = nullptr;
    m_smallIcon = nullptr;
    m_systemMenu.reset();
}

void CWnd::SetWindowText(const std::string& text) { SetWidgetText(m_hWnd, FromNarrow(text)); }

std::string CWnd::GetWindowText() const { return ToNarrow(WidgetText(m_hWnd)); }

QWidget* CWnd::GetDlgItem(int id) const {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    for (QWidget* child : m_hWnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant childId = child->property(kControlIdProperty);
        if (childId.isValid() && childId.toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int id, const std::string& text) { SetWidgetText(GetDlgItem(id), FromNarrow(text)); }

std::string CWnd::GetDlgItemText(int id) const { return ToNarrow(WidgetText(GetDlgItem(id))); }

bool CWnd::IsIconic() const { return m_hWnd != nullptr && m_hWnd->isMinimized(); }

void CWnd::GetClientRect(CRect* rect) const {
    *rect = CRect{};
    if (m_hWnd != nullptr) {
        rect->right = m_hWnd->width();
        rect->bottom = m_hWnd->height();
    }
}

void CWnd::SetIcon(HICON icon, bool bigIcon) {
    (bigIcon ? m_bigIcon : m_smallIcon) = icon;
    if (m_hWnd != nullptr) {
        // One window icon here holds every size; the big icon's images win.
        m_hWnd->setWindowIcon(IconOfHandle(m_bigIcon != nullptr ? m_bigIcon : m_smallIcon));
    }
}

HICON CWnd::GetIcon(bool bigIcon) const { return bigIcon ? m_bigIcon : m_smallIcon; }

CMenu* CWnd::GetSystemMenu(bool revert) {
    if (revert) {
        m_systemMenu.reset();
        return nullptr;
    }
    if (m_hWnd == nullptr || (m_hWnd->property(kWindowStyleProperty).toUInt() & WS_SYSMENU) == 0) {
        return nullptr;
    }
    if (m_systemMenu == nullptr) {
        // The window manager keeps move, size and the like in its own menu;
        // this one starts with the one command that means the same here.
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
    }
    return m_systemMenu.get();
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption.empty() ? AfxGetAppName() : caption;
    request.type = type;
    return AfxGetModalServices().ShowMessageBox(m_hWnd, request);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCmdMsg(static_cast<UINT>(wParam & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
        if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::SysCommand, 0)) {
            (this->*std::get<SysCommandHandler>(entry->handler))(static_cast<UINT>(wParam), lParam);
        } else {
            OnSysCommand(static_cast<UINT>(wParam), lParam);
        }
        return 0;
    case WM_QUERYDRAGICON:
        if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::QueryDragIcon, 0)) {
            return reinterpret_cast<LRESULT>((this->*std::get<QueryDragIconHandler>(entry->handler))());
        }
        return 0;
    case WM_SETICON: {
        const bool bigIcon = wParam == ICON_BIG;
        const HICON previous = GetIcon(bigIcon);
        SetIcon(reinterpret_cast<HICON>(lParam), bigIcon);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ICONERASEBKGND: {
        auto* painter = reinterpret_cast<QPainter*>(wParam);
        if (painter != nullptr && m_hWnd != nullptr) {
            painter->fillRect(m_hWnd->rect(), m_hWnd->palette().window());
        }
        return 1;
    }
    default:
        return 0;
    }
}

void CWnd::OnSysCommand(UINT id, LPARAM) {
    if ((id & 0xFFF0) == SC_CLOSE && m_hWnd != nullptr) {
        m_hWnd->close();
    }
}

void CWnd::TrackSystemMenu(const QPoint& globalPosition) {
    CMenu* menu = GetSystemMenu(false);
    if (menu == nullptr) {
        return;
    }
    const std::optional<UINT> chosen = AfxGetModalServices().TrackMenu(m_hWnd, menu->Items(), globalPosition);
    if (chosen) {
        SendMessage(WM_SYSCOMMAND, *chosen, 0);
    }
}
