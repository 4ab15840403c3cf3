/*
 * Builds a Qt dialog from a dialog template and passes its events to the DialogWindowEvents object
 * that decides what they do. CreateDialogWindow sets the styles, font and base units, then makes
 * each control and places it by its template rectangle. BuildDialogWindow later runs the
 * initialisation callback once, and EndDialogWindow ends the run with a result. The window and its
 * controls carry their template styles as properties, which later lookups such as
 * FocusFirstTabStop read.
 */
#include "platform/qt/qt_dialog_window.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt/qt_dialog_font.h"
#include "platform/qt/qt_icon.h"
#include "platform/qt/qt_widgets.h"
#include "platform/resources.h"
#include "platform/window_styles.h"

// The events object is held by reference and must outlive the window.
DialogWindow::DialogWindow(DialogWindowEvents& events, QWidget* owner) : QDialog(owner), m_events(events) {}

// QDialog::reject is not called, so the dialog stays open until something calls done, as
// EndDialogWindow does.
void DialogWindow::reject() { m_events.OnWindowCommand(IDCANCEL); }

void DialogWindow::accept() { m_events.OnWindowCommand(IDOK); }

void DialogWindow::PaintDefault() {
    // Outside a paint event the pointer is null and the call does nothing.
    if (m_paintEvent != nullptr) {
        QDialog::paintEvent(m_paintEvent);
    }
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    // Held just for the length of the callback, which may call PaintDefault; the event object does
    // not outlive this handler.
    m_paintEvent = event;
    m_events.OnWindowPaint();
    m_paintEvent = nullptr;
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Only the background opens the window menu; labels and frames are
    // background too.
    QWidget* child = childAt(event->pos());
    if (child == nullptr || qobject_cast<QLabel*>(child) != nullptr || qobject_cast<QGroupBox*>(child) != nullptr) {
        m_events.OnWindowContextMenu(POINT{event->globalPos().x(), event->globalPos().y()});
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

namespace {

QWidget* BuildButton(const ControlTemplate& control, DialogWindowEvents& events, QWidget* parent) {
    // The button kind is a number in the masked bits and not a flag, so it is compared whole.
    if ((control.style & BS_TYPEMASK) == BS_GROUPBOX) {
        auto* group = new QGroupBox(QString::fromStdString(control.text), parent);
        // A group frame lets the clicks on the controls it frames through,
        // as on the original platform.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    auto* button = new QPushButton(QString::fromStdString(control.text), parent);
    button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    const UINT id = static_cast<UINT>(control.id);
    // The id is copied into the handler because nothing ties the template's lifetime to the
    // button's. The events object is captured by reference and must still exist when a click
    // arrives.
    QObject::connect(button, &QPushButton::clicked, button, [&events, id] { events.OnWindowCommand(id); });
    return button;
}

QWidget* BuildStatic(const ControlTemplate& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    if ((control.style & SS_TYPEMASK) == SS_ICON) {
        const IconResource* icon = FindIconResource(control.iconResource);
        const int size = 32;
        // A null icon gives an empty pixmap, so the label stays blank.
        label->setPixmap(IconOfHandle(icon).pixmap(size, size));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    // Set so that text containing '<' is shown as written and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(control.text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* BuildEdit(const ControlTemplate& control, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(control.text), parent);
    edit->setFrame((control.style & WS_BORDER) != 0);
    return edit;
}

QWidget* BuildListBox(const ControlTemplate& control, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled((control.style & LBS_SORT) != 0);
    list->setFrameShape((control.style & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    return list;
}

QWidget* BuildControl(const ControlTemplate& control, DialogWindowEvents& events, QWidget* parent) {
    switch (control.controlClass) {
    case ControlClass::Button:
        return BuildButton(control, events, parent);
    case ControlClass::Edit:
        return BuildEdit(control, parent);
    case ControlClass::ListBox:
        return BuildListBox(control, parent);
    // Leaves the switch for the return below, so a class value outside these cases is built as a
    // label too.
    case ControlClass::Static:
        break;
    }
    return BuildStatic(control, parent);
}

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialogTemplate) {
    // CustomizeWindowHint turns off the default title bar hints, so each one the style asks for
    // has to be added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, one of them WS_BORDER. Testing for a nonzero result would
    // give a title bar to a window that merely has a border.
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialogTemplate.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    // On a window WS_MINIMIZEBOX and WS_MAXIMIZEBOX share their bits with
    // WS_GROUP and WS_TABSTOP of controls.
    if ((dialogTemplate.style & WS_MINIMIZEBOX) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((dialogTemplate.style & WS_MAXIMIZEBOX) != 0) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

}  // namespace

// The delete stands here, where DialogWindow is a complete type.
void DialogWindowDeleter::operator()(DialogWindow* window) const { delete window; }

DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner) {
    DialogWindowPtr window(new DialogWindow(events, WidgetOf(owner)));
    window->setWindowFlags(WindowFlagsOf(dialogTemplate));
    window->setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    window->setProperty(kWindowStyleProperty, QVariant::fromValue<uint>(dialogTemplate.style));
    // The font has to be set before the base units are measured from it, and all sizes and
    // positions below are converted with those units.
    window->setFont(DialogFontFor(dialogTemplate.font));
    window->baseUnits = BaseUnitsOfFont(window->font());

    const QSize clientSize(DialogUnitsToPixelsX(dialogTemplate.width, window->baseUnits),
                           DialogUnitsToPixelsY(dialogTemplate.height, window->baseUnits));
    window->resize(clientSize);
    // Without a sizing border the minimum and maximum size are both pinned to the client size.
    if ((dialogTemplate.style & WS_THICKFRAME) == 0) {
        window->setFixedSize(clientSize);
    }
    // Controls keep their template positions whatever the window's size: no layout.

    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = BuildControl(control, events, window.get());
        widget->setObjectName(QString::fromStdString(control.identifier));
        widget->setProperty(kControlIdProperty, control.id);
        widget->setProperty(kWindowStyleProperty, QVariant::fromValue<uint>(control.style));
        widget->setGeometry(ToQRect(MapDialogRect(control.rect, window->baseUnits)));
        // Tab order follows the template: for tab stops A, B and C, A is linked to B and then B to
        // C.
        if ((control.style & WS_TABSTOP) != 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop != nullptr) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QGroupBox*>(widget) != nullptr) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            // Other controls can take the focus by a click, but Tab passes them by.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
    }
    return window;
}

bool BuildDialogWindow(DialogWindow& window) {
    // The widgets exist from the start; the dialog is initialised once.
    if (!window.initialised) {
        // Set before the callback, so that a nested call made during initialisation does not start
        // it again.
        window.initialised = true;
        // A false result leaves the focus where the handler put it.
        if (window.events().OnWindowInitDialog(DialogWindowHandle(window))) {
            FocusFirstTabStop(window);
        }
    }
    return true;
}

HWND DialogWindowHandle(const DialogWindow& window) { return HandleOf(const_cast<DialogWindow*>(&window)); }

void FocusFirstTabStop(DialogWindow& window) {
    // Children are listed in the order CreateDialogWindow made them, unless one has been raised or
    // lowered since, so the first match is the template's first enabled tab stop.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if ((child->property(kWindowStyleProperty).toUInt() & WS_TABSTOP) != 0 && child->isEnabled()) {
            child->setFocus();
            return;
        }
    }
}

// done hides the dialog and makes the exec call in QtModalServices::RunDialog return this result.
void EndDialogWindow(DialogWindow& window, int result) { window.done(result); }

void PaintDialogWindowDefault(DialogWindow& window) { window.PaintDefault(); }
