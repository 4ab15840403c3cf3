// What the Qt backend builds: widgets, window flags, fonts and focus chain.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>

#include "dialog_layer/qt/qt_dialog_font.h"
#include "dialog_layer/qt/qt_widgets.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"

namespace zandrel {

namespace {

// The cast is dereferenced at once, so the handle must belong to a widget that is a QDialog; the
// scripts below get theirs from RunDialog.
QDialog& DialogOf(HWND window) {
    return *qobject_cast<QDialog*>(WidgetOf(window));
}

TEST(DialogUnitsQtTest, BaseUnitsFollowTheFont) {
    QFont font = DialogFontFor(DialogFont{"MS Shell Dlg", 9, 400, false, 1});
    EXPECT_EQ(font.pointSize(), 9);
    const DialogBaseUnits units = BaseUnitsOfFont(font);
    const QFontMetrics metrics(font);
    // With a width of 400 the exact average is 7.69. A baseX of 8 gives 416, which is 16 off and
    // passes; 7 would give 364, 36 off, and fail.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The rounded average of 52 letters stays within half a pixel of the exact one.
    EXPECT_LE(std::abs(units.baseX * 52 - letters), 26);
    EXPECT_EQ(units.baseY, metrics.height());

    // Doubling the size makes both units grow even after rounding to whole pixels; `units` still
    // holds the values for 9 points.
    font.setPointSize(18);
    EXPECT_GT(BaseUnitsOfFont(font).baseX, units.baseX);
    EXPECT_GT(BaseUnitsOfFont(font).baseY, units.baseY);
}

TEST(DialogWindowQtTest, BuiltFromTemplate) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    const DialogTemplate probe = ProbeDialogTemplate();
    // The script runs inside DoModal below, while the window is shown, so capturing the locals by
    // reference is fine.
    services.dialogScripts.push_back([&](HWND handle) {
        QDialog& window = DialogOf(handle);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("探针"));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // The units are measured from the window's own font, so the expected sizes follow whatever
        // font this machine supplies.
        const DialogBaseUnits units = BaseUnitsOfFont(window.font());
        EXPECT_EQ(window.font().pointSize(), 9);
        EXPECT_EQ(window.size(), QSize(DialogUnitsToPixelsX(200, units), DialogUnitsToPixelsY(120, units)));
        for (const ControlTemplate& control : probe.controls) {
            SCOPED_TRACE(control.identifier);
            QWidget* widget = window.findChild<QWidget*>(QString::fromStdString(control.identifier));
            // A failed assertion leaves only this script. RunDialog then finds the window still
            // visible, hides it, and DoModal returns.
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->property("controlId").toInt(), control.id);
            EXPECT_EQ(widget->geometry(), ToQRect(MapDialogRect(control.rect, units)));
            EXPECT_EQ(WidgetText(widget).toStdString(), control.text);
        }
        EXPECT_TRUE(window.findChild<QPushButton*>("first")->isDefault());
        EXPECT_FALSE(window.findChild<QPushButton*>("second")->isDefault());

        // Tab order is template order over the tab stops.
        QWidget* widget = window.findChild<QWidget*>("edit");
        QStringList order;
        // The focus chain is a ring that also holds the window and the inner widgets of controls,
        // such as a list's viewport. The inner loop skips these by asking for a focus policy and
        // for the window as direct parent.
        for (int i = 0; i < 4; ++i) {
            order << widget->objectName();
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != &window) {
                widget = widget->nextInFocusChain();
            }
        }
        EXPECT_EQ(order, (QStringList{"edit", "first", "second", "list"}));

        // Resizing moves no control.
        const QRect before = window.findChild<QWidget*>("second")->geometry();
        window.resize(window.size() * 2);
        EXPECT_EQ(window.findChild<QWidget*>("second")->geometry(), before);
    });
    dialog.DoModal();
    // The checks above sit in the script, so a dialog that never ran would pass them all
    // unnoticed; this count rules that out.
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{1});
}

TEST(DialogWindowQtTest, GroupFrameLetsClicksThroughToItsControls) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    services.dialogScripts.push_back([&](HWND handle) {
        QDialog& window = DialogOf(handle);
        QListWidget* list = window.findChild<QListWidget*>("list");
        ASSERT_NE(list, nullptr);
        // childAt returns the topmost child that takes the mouse, going down into nested widgets,
        // so a list answers with its viewport. A frame that covered the list and took clicks
        // itself would be returned instead.
        EXPECT_EQ(window.childAt(list->geometry().center()), list->viewport());
    });
    dialog.DoModal();
}

}  // namespace

}  // namespace zandrel
