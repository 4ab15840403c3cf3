#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "platform/qt/qt_dialog_font.h"
#include "platform/qt/qt_widgets.h"
#include "platform/window_styles.h"
#include "main_dialog_fixture.h"
#include "res/zandrel_resources.h"

Q_DECLARE_METATYPE(ControlClass)

class MainDialogTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void dialogAsData() {
        const DialogTemplate dialog = MainDialogTemplate();
        QCOMPARE(dialog.id, UINT{IDD_ZANDREL_DIALOG});
        QCOMPARE(dialog.caption, "镜像工具");
        QCOMPARE(dialog.width, 320);
        QCOMPARE(dialog.height, 251);
        QCOMPARE(dialog.font.typeface, "MS Shell Dlg");
        QCOMPARE(dialog.font.pointSize, 9);
        QVERIFY(!dialog.font.italic);
        QCOMPARE(dialog.font.charset, 1);
        QCOMPARE(dialog.style,
                 DWORD{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT});
        QCOMPARE(dialog.exStyle, DWORD{WS_EX_APPWINDOW});
        QCOMPARE(dialog.controls.size(), std::size_t{12});
    }

    void controls_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("id");
        QTest::addColumn<ControlClass>("controlClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<uint>("style");
        const uint push = BS_PUSHBUTTON | WS_TABSTOP;
        const uint edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
        const uint label = SS_LEFT | WS_GROUP;
        QTest::newRow("添加文件") << 0 << 1007 << ControlClass::Button << "添加文件" << QRect(52, 64, 41, 14) << push;
        QTest::newRow("删除") << 1 << 1008 << ControlClass::Button << "删除" << QRect(95, 64, 41, 14) << push;
        QTest::newRow("文件") << 2 << -1 << ControlClass::Button << "文件" << QRect(7, 54, 306, 185)
                              << uint{BS_GROUPBOX};
        QTest::newRow("list") << 3 << 1000 << ControlClass::ListBox << "" << QRect(7, 84, 306, 160)
                              << uint{WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT};
        QTest::newRow("生成镜像") << 4 << 1001 << ControlClass::Button << "生成镜像" << QRect(263, 64, 42, 14) << push;
        QTest::newRow("image path") << 5 << 1002 << ControlClass::Edit << "" << QRect(46, 14, 141, 14) << edit;
        QTest::newRow("...") << 6 << 1003 << ControlClass::Button << "..." << QRect(189, 14, 14, 14) << push;
        QTest::newRow("镜像路径：") << 7 << -1 << ControlClass::Static << "镜像路径：" << QRect(9, 16, 34, 11) << label;
        QTest::newRow("版本号：") << 8 << -1 << ControlClass::Static << "版本号：" << QRect(9, 36, 28, 8) << label;
        QTest::newRow("version") << 9 << 1005 << ControlClass::Edit << "" << QRect(47, 33, 98, 14) << edit;
        QTest::newRow("添加目录") << 10 << 1006 << ControlClass::Button << "添加目录" << QRect(9, 64, 41, 14)
                                  << uint{BS_DEFPUSHBUTTON | WS_TABSTOP};
        QTest::newRow("清空") << 11 << 1009 << ControlClass::Button << "清空" << QRect(139, 64, 41, 14) << push;
    }
    void controls() {
        QFETCH(int, order);
        QFETCH(int, id);
        QFETCH(ControlClass, controlClass);
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QFETCH(uint, style);
        const DialogTemplate dialog = MainDialogTemplate();
        const ControlTemplate& control = dialog.controls.at(order);
        QCOMPARE(control.id, id);
        QVERIFY(control.controlClass == controlClass);
        QCOMPARE(QString::fromStdString(control.text), text);
        QCOMPARE(QRect(control.rect.x, control.rect.y, control.rect.width, control.rect.height), rect);
        QCOMPARE(uint{control.style}, style);
        // The list is not sorted and has no horizontal scroll bar.
        QVERIFY((control.style & (LBS_SORT | WS_HSCROLL)) == 0 || controlClass != ControlClass::ListBox);
    }

    void builtWidgets() {
        ScriptedModalServices services;
        MainDialogRun run(services);
        const DialogTemplate dialogTemplate = MainDialogTemplate();
        run.Run([&](CZandrelDlg&, QDialog& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("镜像工具"));
            const Qt::WindowFlags flags = window.windowFlags();
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(window.maximumSize().width() > window.width());  // resizable frame

            const DialogBaseUnits units = BaseUnitsOfFont(window.font());
            QVERIFY(units.baseX > 0 && units.baseY > 0);
            QCOMPARE(window.size(), QSize(DialogUnitsToPixelsX(320, units), DialogUnitsToPixelsY(251, units)));

            const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(children.size(), 12);
            for (int i = 0; i < children.size(); ++i) {
                const ControlTemplate& control = dialogTemplate.controls[i];
                QWidget* widget = children[i];
                QCOMPARE(widget->property("controlId").toInt(), control.id);
                QCOMPARE(WidgetText(widget).toStdString(), control.text);
                QCOMPARE(widget->geometry(), ToQRect(MapDialogRect(control.rect, units)));
            }
            QVERIFY(qobject_cast<QGroupBox*>(children[2]) != nullptr);
            QVERIFY(qobject_cast<QListWidget*>(children[3]) != nullptr);
            QVERIFY(qobject_cast<QLabel*>(children[7]) != nullptr);

            // The default push button is "添加目录" while the focus is not on
            // a push button (a focused push button is the default one), and
            // there is no OK or Cancel button.
            QCOMPARE(QApplication::focusWidget(), children[0]);
            children[9]->setFocus();
            QList<QPushButton*> defaults;
            for (QPushButton* button : window.findChildren<QPushButton*>()) {
                if (button->isDefault()) {
                    defaults << button;
                }
                QVERIFY(button->text() != "OK" && button->text() != "Cancel" && button->text() != "确定");
            }
            QCOMPARE(defaults.size(), 1);
            QCOMPARE(defaults.first()->objectName(), QStringLiteral("IDC_BTN_ADD_DIR"));

            auto* list = qobject_cast<QListWidget*>(children[3]);
            QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
            QVERIFY(!list->isSortingEnabled());
            QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

            // Tab order is template order; the focus starts on "添加文件".
            QStringList order;
            QWidget* widget = children[0];
            for (int i = 0; i < 9; ++i) {
                order << widget->objectName();
                do {
                    widget = widget->nextInFocusChain();
                } while (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != &window);
            }
            QCOMPARE(order, (QStringList{"IDC_BTN_ADD_FILE", "IDC_BTN_DELETE", "IDC_LIST_SOURCES",
                                         "IDC_BTN_GENERATE", "IDC_EDIT_IMAGE_PATH", "IDC_BTN_BROWSE",
                                         "IDC_EDIT_VERSION", "IDC_BTN_ADD_DIR", "IDC_BTN_CLEAR"}));

            // Resizing moves no control.
            const QRect generate = children[4]->geometry();
            window.resize(window.width() + 200, window.height() + 100);
            QCOMPARE(children[4]->geometry(), generate);
        });
    }

    void escapeAndCloseEndAtOnce_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("close box") << false;
    }
    void escapeAndCloseEndAtOnce() {
        QFETCH(bool, escape);
        ScriptedModalServices services;
        MainDialogRun run(services);
        const INT_PTR result = run.Run([&](CZandrelDlg& dialog, QDialog& window) {
            run.Type(IDC_EDIT_VERSION, "1.2.3.4");
            if (escape) {
                QTest::keyClick(WidgetOf(dialog.GetDlgItem(IDC_EDIT_VERSION)), Qt::Key_Escape);
            } else {
                window.close();
            }
            QVERIFY(!window.isVisible());
        });
        QCOMPARE(result, INT_PTR{IDCANCEL});
        QVERIFY(services.messageBoxes.empty());  // no question asked
    }
};

int RunMainDialogTemplateTest(int argc, char* argv[]) {
    MainDialogTemplateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_dialog_template_test.moc"
