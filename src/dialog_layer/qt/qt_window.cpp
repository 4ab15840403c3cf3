// Windows, controls, window menus, painting and the cursor over Qt's widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include "dialog_layer/backend.h"
#include "dialog_layer/qt/qt_icon.h"
#include "dialog_layer/qt/qt_widgets.h"
#include "dialog_layer/window_styles.h"

namespace zandrel {

namespace {

// One window icon here holds every size; the big icon's images win.
constexpr const char* kBigIconProperty = "bigIcon";
constexpr const char* kSmallIconProperty = "smallIcon";

// The property holds the resource's address as an integer. One that was never set converts to 0
// and so reads as null. Only the address is kept, so the resource must outlive its use by the
// window.
const IconResource* IconProperty(const QWidget* window, const char* name) {
    return reinterpret_cast<const IconResource*>(window->property(name).value<quintptr>());
}

}  // namespace

// A top-level widget answers with its title before its class is looked at; a child is matched
// against the control kinds in turn. A null widget or another kind of child gives an empty string.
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
    // The kinds are tested in the same order as in WidgetText, so a text set here is read back
    // from the same place. Other kinds of child ignore the call.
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

namespace backend {

// Only addresses are compared, so a handle whose widget has been destroyed is never dereferenced
// here.
bool IsAlive(Window window) {
    // A widget that went away is no longer among the application's.
    return window != nullptr && QApplication::allWidgets().contains(WidgetOf(window));
}

std::string WindowText(Window window) {
    return WidgetText(WidgetOf(window)).toStdString();
}

void SetText(Window window, const std::string& text) {
    SetWidgetText(WidgetOf(window), QString::fromStdString(text));
}

Window DialogItem(Window dialog, int id) {
    QWidget* window = WidgetOf(dialog);
    if (window == nullptr) {
        return nullptr;
    }
    // Only direct children are searched, so a control nested inside another widget is not found.
    // The first match wins when identifiers repeat.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant childId = child->property(kControlIdProperty);
        // Without the isValid test a child that has no identifier would convert to 0 and match a
        // search for 0.
        if (childId.isValid() && childId.toInt() == id) {
            return HandleOf(child);
        }
    }
    return nullptr;
}

// The result 0 can mean a null handle, a widget without an identifier, or an identifier that is 0.
int ControlId(Window control) {
    const QWidget* widget = WidgetOf(control);
    return widget != nullptr ? widget->property(kControlIdProperty).toInt() : 0;
}

// Owners are reported for top-level windows only and siblings for child widgets only; other
// combinations give null, as does a relation not handled here. Child and sibling order is that of
// Qt's list of children.
Window RelatedWindow(Window window, unsigned relation) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return nullptr;
    }
    if (relation == GW_OWNER) {
        return widget->isWindow() ? HandleOf(widget->parentWidget()) : nullptr;
    }
    if (relation == GW_CHILD) {
        const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? nullptr : HandleOf(children.front());
    }
    if (relation == GW_HWNDNEXT && !widget->isWindow() && widget->parentWidget() != nullptr) {
        const QList<QWidget*> siblings = widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // indexOf gives -1 for a widget not in the list, which makes next 0 and fails the test
        // below. For the last of three siblings next is 3, equal to the size, so that ends in null
        // too.
        const qsizetype next = siblings.indexOf(widget) + 1;
        return next > 0 && next < siblings.size() ? HandleOf(siblings[next]) : nullptr;
    }
    return nullptr;
}

bool IsVisible(Window window) {
    const QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isVisible();
}

bool IsMinimized(Window window) {
    const QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isMinimized();
}

Window FocusedWindow() {
    return HandleOf(QApplication::focusWidget());
}

std::uint32_t WindowStyle(Window window) {
    const QWidget* widget = WidgetOf(window);
    return widget != nullptr ? widget->property(kWindowStyleProperty).toUInt() : 0;
}

void ClientSize(Window window, int& width, int& height) {
    const QWidget* widget = WidgetOf(window);
    width = widget != nullptr ? widget->width() : 0;
    height = widget != nullptr ? widget->height() : 0;
}

// Both icons are remembered because a Qt window shows just one. Each call chooses again: setting
// the big icon to null falls back to the small one, and with both null the window gets an empty
// icon.
void SetWindowIcon(Window window, const IconResource* icon, bool big) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return;
    widget->setProperty(big ? kBigIconProperty : kSmallIconProperty,
                        QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    const IconResource* bigIcon = IconProperty(widget, kBigIconProperty);
    widget->setWindowIcon(IconOfHandle(bigIcon != nullptr ? bigIcon : IconProperty(widget, kSmallIconProperty)));
}

void DefaultSysCommand(Window window, unsigned id, std::intptr_t) {
    // The low four bits of a system command are masked off before comparing, so 0xF063 still
    // counts as SC_CLOSE, 0xF060. Other commands do nothing.
    if (QWidget* widget = WidgetOf(window); (id & 0xFFF0) == SC_CLOSE && widget != nullptr) {
        widget->close();
    }
}

Menu WindowMenu(Window window, bool revert, std::vector<MenuItem>& items) {
    // The window manager keeps move, size and the like in its own menu; the
    // layer's starts with the one command that means the same here.
    if (!revert && window != nullptr) {
        // This replaces whatever the caller had in items. With revert set or a null window, items
        // stays as it was.
        items = {MenuItem{MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4"}};
    }
    return nullptr;
}

// Window menus here are the layer's own; no menu of the system's takes items.
bool AppendMenuItem(Menu, const MenuItem&) {
    return false;
}

// Shows the items as a popup at screen coordinates and blocks in the menu's own event loop until
// it closes. Each action carries its item's id as data, which is how the choice finds its way
// back.
std::optional<unsigned> TrackPopupMenu(Window owner, const std::vector<MenuItem>& items, int screenX, int screenY) {
    QMenu menu(WidgetOf(owner));
    for (const MenuItem& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
        } else {
            // Qt shows the part of the text after a tab as the shortcut column.
            menu.addAction(QString::fromStdString(item.text))->setData(item.id);
        }
    }
    const QAction* chosen = menu.exec(QPoint(screenX, screenY));
    // A dismissed menu gives nullopt, which keeps it distinct from a chosen item whose id is 0.
    if (chosen == nullptr) {
        return std::nullopt;
    }
    return chosen->data().toUInt();
}

// A paint context's handle is the address of its painter.
class PaintSession final : public QPainter {
public:
    using QPainter::QPainter;
};

// Destroying the painter ends the painting on the window, so the session must go before the paint
// event is over.
void PaintSessionEnd::operator()(PaintSession* session) const {
    delete session;
}

// Qt lets a painter open on a widget only during that widget's paint event, so this has to be
// called from within one.
PaintSessionPtr BeginPaint(Window window) {
    return PaintSessionPtr(new PaintSession(WidgetOf(window)));
}

PaintDc DcOf(const PaintSession& session) {
    // The conversion to QPainter comes first because the drawing functions cast the handle
    // straight back to QPainter. The handle owns nothing and is valid only while the session
    // lives.
    return reinterpret_cast<PaintDc>(static_cast<QPainter*>(const_cast<PaintSession*>(&session)));
}

void EraseIconBackground(Window window, PaintDc dc) {
    auto* painter = reinterpret_cast<QPainter*>(dc);
    const QWidget* widget = WidgetOf(window);
    if (painter != nullptr && widget != nullptr) {
        painter->fillRect(widget->rect(), widget->palette().window());
    }
}

bool DrawIcon(PaintDc dc, int x, int y, const IconResource* icon) {
    auto* painter = reinterpret_cast<QPainter*>(dc);
    if (painter == nullptr || icon == nullptr) {
        return false;
    }
    // The icon is drawn into a square, as both metrics come from the same style value.
    IconOfHandle(icon).paint(painter, x, y, SystemMetric(SM_CXICON), SystemMetric(SM_CYICON));
    return true;
}

// Metrics other than the two icon sizes give 0.
int SystemMetric(int index) {
    if (index == SM_CXICON || index == SM_CYICON) {
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    }
    return 0;
}

// Qt keeps the cursors it replaced itself.
std::uintptr_t ShowWaitCursor() {
    // Override cursors form a stack, so each call needs one matching RestoreCursor. After two
    // nested calls, the first restore still leaves the busy cursor showing.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return 0;
}

void RestoreCursor(std::uintptr_t) {
    QApplication::restoreOverrideCursor();
}

}  // namespace backend

}  // namespace zandrel
