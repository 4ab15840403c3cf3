/*
 * Drives modal dialogs end to end: a test queues a script and, where needed, menu answers in
 * ScriptedModalServices, then calls DoModal, which hands the live QDialog to the script. The
 * script inspects the real Qt widgets or sends them input, and the probe dialog collects the
 * commands that come back. Queuing has to come before DoModal, because that call blocks until the
 * run is over. What the services recorded, and the dialog's own members, are then checked after
 * the return.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_dialog_font.h"
#include "platform/qt/qt_widgets.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"

namespace {

// sendEvent delivers synchronously, so any menu has been opened and answered by the time this
// returns, and the event can live on the stack. Qt passes an ignored context menu event on to the
// parent widget, which is how one sent to a label can reach the dialog behind it.
void SendContextMenu(QWidget* target) {
    const QPoint position(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &event);
}

}  // namespace

// QTest runs the private slots as tests in declaration order and takes a slot ending in _data as
// the row table of its namesake. Q_OBJECT in a .cpp file needs the generated .moc included at the
// end.
class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void builtFromTemplate() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        const DialogTemplate probe = ProbeDialogTemplate();
        // Captures by reference are fine here because the script runs inside DoModal below, while
        // the locals are alive. A failing QCOMPARE or QVERIFY returns from the lambda only, so the
        // run still finishes and the test records the failure.
        services.dialogScripts.push_back([&](QDialog& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("探针"));
            QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
            const DialogBaseUnits units = BaseUnitsOfFont(window.font());
            QCOMPARE(window.font().pointSize(), 9);
            // Sizes are compared through the base units of the window's own font, so the test does
            // not depend on which font is installed. With base units of 6 by 13, the 200 by 120
            // template would be 300 by 195 pixels.
            QCOMPARE(window.size(), QSize(DialogUnitsToPixelsX(200, units), DialogUnitsToPixelsY(120, units)));
            for (const ControlTemplate& control : probe.controls) {
                QWidget* widget = window.findChild<QWidget*>(QString::fromStdString(control.identifier));
                QVERIFY2(widget != nullptr, control.identifier.c_str());
                QCOMPARE(widget->property("controlId").toInt(), control.id);
                QCOMPARE(widget->geometry(), ToQRect(MapDialogRect(control.rect, units)));
                QCOMPARE(WidgetText(widget).toStdString(), control.text);
            }
            QVERIFY(window.findChild<QPushButton*>("first")->isDefault());
            QVERIFY(!window.findChild<QPushButton*>("second")->isDefault());

            // Tab order is template order over the tab stops.
            QWidget* widget = window.findChild<QWidget*>("edit");
            QStringList order;
            for (int i = 0; i < 4; ++i) {
                // The name is taken before stepping on, so the starting widget counts as the first
                // of the four stops.
                order << widget->objectName();
                widget = widget->nextInFocusChain();
                // The chain also holds widgets that take no focus and inner parts of controls,
                // such as the list's viewport, whose parent is not the window. Both are skipped.
                // The chain is a ring, so stepping past the last control leads back to the first.
                while (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != &window) {
                    widget = widget->nextInFocusChain();
                }
            }
            QCOMPARE(order, (QStringList{"edit", "first", "second", "list"}));

            // Resizing moves no control.
            const QRect before = window.findChild<QWidget*>("second")->geometry();
            // Doubling the size would shift any control that a layout managed; template controls
            // keep the pixel positions they were created with.
            window.resize(window.size() * 2);
            QCOMPARE(window.findChild<QWidget*>("second")->geometry(), before);
        });
        dialog.DoModal();
        // The checks above live in the script, so this count is what catches a DoModal that
        // returned without running the dialog.
        QCOMPARE(services.dialogsRun.size(), std::size_t{1});
    }

    void initialisationWritesMembersAndFocusesFirstTabStop() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        // Set before DoModal because the initial exchange copies members into controls while the
        // dialog is being set up.
        dialog.m_text = "预置";
        services.dialogScripts.push_back([&](QDialog& window) {
            QCOMPARE(window.findChild<QLineEdit*>("edit")->text(), QStringLiteral("预置"));
            QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget*>("edit"));
            QVERIFY(dialog.m_list.GetSafeHwnd() != nullptr);

            window.findChild<QLineEdit*>("edit")->setText("typed");
            QCOMPARE(dialog.m_text, "预置");  // only an exchange copies it
            // True selects the direction from controls to members; the edit's new text reaches
            // m_text only here.
            dialog.UpdateData(true);
            QCOMPARE(dialog.m_text, "typed");
        });
        dialog.DoModal();
        QCOMPARE(dialog.m_list.GetSafeHwnd(), nullptr);  // the window is gone after the run
    }

    void commandsReachTheirHandlers() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        services.dialogScripts.push_back([&](QDialog& window) {
            QTest::mouseClick(window.findChild<QPushButton*>("second"), Qt::LeftButton);
            QTest::mouseClick(window.findChild<QPushButton*>("first"), Qt::LeftButton);
            // A click on a control inside the group frame reaches the control.
            QListWidget* list = window.findChild<QListWidget*>("list");
            // childAt returns the topmost child at a point, so a group frame stacked above the
            // list would be found instead. The hit is the viewport because it covers the inside of
            // the list widget.
            QCOMPARE(window.childAt(list->geometry().center()), list->viewport());
            // Enter in an edit box presses the default button.
            QLineEdit* edit = window.findChild<QLineEdit*>("edit");
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            // Neither button ends the dialog, so it has to be still open after three commands.
            QVERIFY(window.isVisible());
        });
        dialog.DoModal();
        // Clicks on second and first give the first two entries; the last one comes from Enter,
        // which presses first as the default button.
        QCOMPARE(dialog.commands, (std::vector<UINT>{kProbeSecondButton, kProbeFirstButton, kProbeFirstButton}));
    }

    void escapeAndCloseBoxCancel_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("close box") << "close";
        QTest::newRow("window menu close") << "menu";
    }
    void escapeAndCloseBoxCancel() {
        QFETCH(QString, how);
        ScriptedModalServices services;
        ProbeDialog dialog;
        // Queued for all rows, though only the menu row opens a menu and uses it.
        services.menuAnswers.push_back(SC_CLOSE);
        services.dialogScripts.push_back([&](QDialog& window) {
            if (how == "escape") {
                QTest::keyClick(&window, Qt::Key_Escape);
            } else if (how == "close") {
                window.close();
            } else {
                SendContextMenu(&window);
            }
            // Checked inside the script, since a run whose script merely returns also yields
            // IDCANCEL. A hidden window at this point proves that the input itself closed the
            // dialog.
            QVERIFY(!window.isVisible());
        });
        QCOMPARE(dialog.DoModal(), INT_PTR{IDCANCEL});
        QVERIFY(dialog.commands.empty());
    }

    void windowMenuOpensOnTheBackgroundOnly() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        // The first menu is answered with a command and the second is dismissed. Three context
        // menu events are sent below, but the one on the list must not use up an answer.
        services.menuAnswers.push_back(0x0020);
        services.menuAnswers.push_back(std::nullopt);
        services.dialogScripts.push_back([&](QDialog& window) {
            SendContextMenu(window.findChild<QListWidget*>("list")->viewport());
            // Has to come before the next event, or a menu opened by the list could not be told
            // from one opened by the background.
            QVERIFY(services.menusShown.empty());
            SendContextMenu(&window);
            SendContextMenu(window.findChild<QWidget*>("label"));
            QVERIFY(window.isVisible());
        });
        dialog.DoModal();
        QCOMPARE(services.menusShown.size(), std::size_t{2});
        QCOMPARE(services.menusShown[0].size(), std::size_t{1});
        QCOMPARE(services.menusShown[0][0].id, SC_CLOSE);
        // The dismissed second menu adds no command, so two menus leave a single entry.
        QCOMPARE(dialog.sysCommands, std::vector<UINT>{0x0020});
    }

    void windowMenuKeepsAppendedEntries() {
        ScriptedModalServices services;
        ProbeDialog dialog;
        services.menuAnswers.push_back(std::nullopt);
        services.dialogScripts.push_back([&](QDialog& window) {
            CMenu* menu = dialog.GetSystemMenu(false);
            QVERIFY(menu != nullptr);
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, 0x0030, "条目");
            // Repeated calls must return the same menu object; with a fresh copy per call the
            // appended entries would be lost before the menu is shown.
            QCOMPARE(dialog.GetSystemMenu(false), menu);
            SendContextMenu(&window);
        });
        dialog.DoModal();
        // The close entry stays at index 0 and the separator and the text item follow it, which
        // makes three.
        QCOMPARE(services.menusShown.at(0).size(), std::size_t{3});
        QCOMPARE(services.menusShown[0][1].flags, MF_SEPARATOR);
        QCOMPARE(services.menusShown[0][2].text, "条目");
    }

    void ownedByTheMainWindow() {
        ScriptedModalServices services;
        ProbeDialog mainDialog;
        ProbeDialog inner;
        // Set before either run, because the nested dialog is given no owner explicitly and is
        // expected to take the main window.
        AfxGetApp()->m_pMainWnd = &mainDialog;
        QWidget* mainWindow = nullptr;
        INT_PTR innerResult = 0;
        services.dialogScripts.push_back([&](QDialog& window) {
            mainWindow = &window;
            innerResult = inner.DoModal();
        });
        // Scripts are used in the order queued: the first serves the main dialog, and this one
        // serves the inner DoModal started from within it.
        services.dialogScripts.push_back([&](QDialog& window) { inner.EndDialog(IDOK); QVERIFY(!window.isVisible()); });
        // The outer script does not end its own dialog, so IDCANCEL is the result of simply
        // returning. It also shows that the inner IDOK does not leak into the outer run.
        QCOMPARE(mainDialog.DoModal(), INT_PTR{IDCANCEL});
        QCOMPARE(innerResult, INT_PTR{IDOK});
        QCOMPARE(services.dialogsRun.at(1).owner, HandleOf(mainWindow));
        QCOMPARE(AfxGetApp()->m_pMainWnd, nullptr);  // a main window that ended is forgotten
    }

    void unknownTemplateFails() {
        ScriptedModalServices services;
        CDialogEx dialog(4242);
        // No script is queued, because DoModal has to give up with -1 before any dialog is run.
        QCOMPARE(dialog.DoModal(), INT_PTR{-1});
        QVERIFY(services.dialogsRun.empty());
    }
};

// Creates no QApplication, so the caller must have one alive for the widgets. The result is
// qExec's, which is nonzero when tests fail.
int RunDialogTest(int argc, char* argv[]) {
    DialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_test.moc"
