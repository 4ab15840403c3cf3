/*
 * Builds Qt windows from dialog templates and turns what happens in them into calls on a
 * DialogEvents object. BuildWindow makes the window and its controls and leaves each control's id
 * and style on it as properties, which the event filter and FocusFirstTabStop read back later.
 * RunModalDialog and CreateModelessDialog then have the events object initialise the dialog, so
 * its handler finds the widgets in place. Esc, OK and clicks arrive as commands and close nothing
 * by themselves; a modal run ends when EndDialogRun passes on a result. The events object is held
 * by reference and has to outlive the window.
 */
#include "dialog_layer/qt/qt_dialog_window.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "dialog_layer/qt/qt_dialog_font.h"
#include "dialog_layer/qt/qt_icon.h"
#include "dialog_layer/qt/qt_widgets.h"
#include "dialog_layer/resources.h"
#include "dialog_layer/window_styles.h"

namespace zandrel {

QtDialogWindow::QtDialogWindow(backend::DialogEvents& events, QWidget* owner) : QDialog(owner), events_(events) {}

void QtDialogWindow::reject() {
    // QDialog::reject is not called, so the window stays open until the command's handler ends the
    // run.
    events_.Command(IDCANCEL);
}

void QtDialogWindow::accept() {
    events_.Command(IDOK);
}

void QtDialogWindow::paintEvent(QPaintEvent* event) {
    // Qt's own painting runs only when the dialog reports that it did not paint itself.
    if (!events_.Paint()) {
        QDialog::paintEvent(event);
    }
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Only the background opens the window menu; labels and frames are
    // background too.
    QWidget* child = childAt(event->pos());
    if (child == nullptr || qobject_cast<QLabel*>(child) != nullptr || qobject_cast<QGroupBox*>(child) != nullptr) {
        events_.ContextMenu(event->globalPos().x(), event->globalPos().y());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

namespace {

// Only drops of local files and folders, all of them: a drop never loses part of itself.
bool HoldsOnlyLocalFiles(const QMimeData* data) {
    // An empty list is refused here, since the loop below would let it pass. Two files and one web
    // link are refused as a whole.
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return false;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return false;
    }
    return true;
}

// The VK_ code of the list keys the dialogs handle; 0 for others. As a
// WM_KEYDOWN, whatever modifiers are held.
unsigned VirtualKeyOf(const QKeyEvent& event) {
    return event.key() == Qt::Key_Delete ? VK_DELETE : 0;
}

}  // namespace

void QtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends no move or drop events to a widget that did not accept the drag when it entered.
    if (HoldsOnlyLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QtDialogWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (HoldsOnlyLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QtDialogWindow::dropEvent(QDropEvent* event) {
    if (!HoldsOnlyLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        paths.push_back(url.toLocalFile().toStdString());
    }
    event->acceptProposedAction();
    // The event is answered before the dialog gets the paths, so the handler's work comes after
    // the reply.
    events_.DropFiles(std::move(paths));
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QListWidget*>(watched) != nullptr) {
        const unsigned key = VirtualKeyOf(*static_cast<QKeyEvent*>(event));
        // True keeps the key from the list box. A key the dialog does not handle, or one without a
        // VK_ code, returns false and works in the list as usual, such as the arrow keys.
        if (key != 0 &&
            events_.ListKeyDown(static_cast<QWidget*>(watched)->property(kControlIdProperty).toInt(), key)) {
            event->accept();
            return true;
        }
        return false;
    }
    // A line edit would take the files' names as text; on the original
    // platform an edit box takes no drops and the window gets them.
    const bool drag =
        event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
    // Applies only while AcceptDroppedFiles has drops switched on for the window; otherwise, and
    // for dragged text, the line edit keeps its own handling. The drag enter and move events
    // derive from QDropEvent, so one cast serves all three.
    if (drag && acceptDrops() && qobject_cast<QLineEdit*>(watched) != nullptr &&
        HoldsOnlyLocalFiles(static_cast<QDropEvent*>(event)->mimeData())) {
        // Both steps are needed: returning true keeps the event from the line edit, and leaving it
        // ignored makes Qt offer the drag to the parent, which is the window.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

QWidget* BuildButton(const ControlTemplate& control, backend::DialogEvents& events, QWidget* parent) {
    // Button types are numbers within the masked bits, not separate flags. BS_GROUPBOX is 7 and
    // BS_DEFPUSHBUTTON is 1, so testing for the bit alone would take a group box for a default
    // button.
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
    // The id is copied because the template need not outlive the window; the events object is
    // captured by reference and must. With the button as context, the connection ends when the
    // button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [&events, id] { events.Command(id); });
    return button;
}

QWidget* BuildStatic(const ControlTemplate& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    if ((control.style & SS_TYPEMASK) == SS_ICON) {
        const IconResource* icon = FindIconResource(control.iconResource);
        const int size = 32;
        label->setPixmap(IconOfHandle(icon).pixmap(size, size));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    // Plain text keeps a '<' in the template's text from being read as markup.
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
    // With LBS_SORT the list places items by their text, so an item's row need not follow the
    // order in which items were added.
    list->setSortingEnabled((control.style & LBS_SORT) != 0);
    list->setFrameShape((control.style & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    // Without the scroll style the bar stays away even when the content does not fit.
    list->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    return list;
}

QWidget* BuildControl(const ControlTemplate& control, backend::DialogEvents& events, QWidget* parent) {
    switch (control.controlClass) {
        case ControlClass::Button:
            return BuildButton(control, events, parent);
        case ControlClass::Edit:
            return BuildEdit(control, parent);
        case ControlClass::ListBox:
            return BuildListBox(control, parent);
        // Static leaves the switch and shares the final return, which also covers a value outside
        // the enumeration.
        case ControlClass::Static:
            break;
    }
    return BuildStatic(control, parent);
}

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialogTemplate) {
    // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets just those
    // the style asks for below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole value
    // keeps a window that has only a border from getting a title bar.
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

// The window of `dialogTemplate` with its controls, in template order, hidden.
QtDialogWindow* BuildWindow(const DialogTemplate& dialogTemplate, backend::DialogEvents& events, QWidget* owner) {
    auto* window = new QtDialogWindow(events, owner);
    window->setWindowFlags(WindowFlagsOf(dialogTemplate));
    window->setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    window->setProperty(kWindowStyleProperty, QVariant::fromValue<uint>(dialogTemplate.style));
    window->setFont(DialogFontFor(dialogTemplate.font));
    // The font has to be set first: the client size and every control's rectangle are computed
    // from these units.
    window->baseUnits_ = BaseUnitsOfFont(window->font());

    const QSize clientSize(DialogUnitsToPixelsX(dialogTemplate.width, window->baseUnits_),
                           DialogUnitsToPixelsY(dialogTemplate.height, window->baseUnits_));
    window->resize(clientSize);
    if ((dialogTemplate.style & WS_THICKFRAME) == 0) {
        window->setFixedSize(clientSize);
    }
    // Controls keep their template positions whatever the window's size: no layout.

    QWidget* previousTabStop = nullptr;
    // Creation order matters beyond looks: FocusFirstTabStop walks the children in the order they
    // were made here.
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = BuildControl(control, events, window);
        widget->setObjectName(QString::fromStdString(control.identifier));
        widget->setProperty(kControlIdProperty, control.id);
        widget->setProperty(kWindowStyleProperty, QVariant::fromValue<uint>(control.style));
        widget->setGeometry(ToQRect(MapDialogRect(control.rect, window->baseUnits_)));
        // These are the two widget classes eventFilter looks for: lists for their keys, line edits
        // for drops.
        if (qobject_cast<QListWidget*>(widget) != nullptr || qobject_cast<QLineEdit*>(widget) != nullptr) {
            widget->installEventFilter(window);
        }
        if ((control.style & WS_TABSTOP) != 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
            // Links each tab stop to the one before it and skips the rest: with stops A and C
            // around a label B, Tab goes from A to C.
            if (previousTabStop != nullptr) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QGroupBox*>(widget) != nullptr) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            // A button, edit or list without WS_TABSTOP can still be clicked into focus but is
            // passed over by Tab.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
    }
    return window;
}

// Built, then initialised once the widgets exist, as the original platform's
// WM_INITDIALOG comes.
QtDialogWindow* BuildAndInitialise(const DialogTemplate& dialogTemplate, backend::DialogEvents& events,
                                   QWidget* owner) {
    QtDialogWindow* window = BuildWindow(dialogTemplate, events, owner);
    // True asks for the default focus; false leaves the focus as the handler set it.
    if (events.InitDialog(HandleOf(window))) {
        backend::FocusFirstTabStop(HandleOf(window));
    }
    return window;
}

}  // namespace

namespace backend {

int RunModalDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events) {
    const std::unique_ptr<QtDialogWindow> window(BuildAndInitialise(dialogTemplate, events, WidgetOf(owner)));
    // exec returns the result given to EndDialogRun. The window is destroyed on return, so its
    // handle must not be used afterwards.
    return window->exec();
}

Window CreateModelessDialog(const DialogTemplate& dialogTemplate, Window owner, DialogEvents& events) {
    // Nothing here shows the window. It lives until DestroyDialog, or until its owner is
    // destroyed, as Qt deletes children with their parent.
    return HandleOf(BuildAndInitialise(dialogTemplate, events, WidgetOf(owner)));
}

void DestroyDialog(Window dialog) {
    // QtDialogWindow has no Q_OBJECT, which qobject_cast needs, hence dynamic_cast. For another
    // kind of widget it gives null, and deleting null does nothing.
    delete dynamic_cast<QtDialogWindow*>(WidgetOf(dialog));
}

void EndDialogRun(Window dialog, int result) {
    if (auto* window = qobject_cast<QDialog*>(WidgetOf(dialog))) {
        // done bypasses the accept and reject overrides, so ending the run sends no further
        // command. It hides the window but does not delete it.
        window->done(result);
    }
}

DialogEvents* EventsOfDialog(Window dialog) {
    auto* window = dynamic_cast<QtDialogWindow*>(WidgetOf(dialog));
    return window != nullptr ? &window->events() : nullptr;
}

void AcceptDroppedFiles(Window dialog, bool accept) {
    if (QWidget* window = WidgetOf(dialog)) window->setAcceptDrops(accept);
}

void FocusFirstTabStop(Window dialog) {
    QWidget* window = WidgetOf(dialog);
    if (window == nullptr) return;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child without the style property reads as 0 and is skipped, as is a disabled control.
        // If no child qualifies, the focus stays where it was.
        if ((child->property(kWindowStyleProperty).toUInt() & WS_TABSTOP) != 0 && child->isEnabled()) {
            child->setFocus();
            return;
        }
    }
}

}  // namespace backend

}  // namespace zandrel
