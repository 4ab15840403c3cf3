#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_widgets.h"
#include "res/resource.h"
#include "scripted_modal_services.h"
#include "ui/zandrel_app.h"
#include "ui/zandrel_dlg.h"

// One source-list item as the dialog holds it.
struct ListItem {
    std::string path;
    std::int32_t kind;
    friend bool operator==(const ListItem&, const ListItem&) = default;
};

inline std::vector<ListItem> ListItems(const CZandrelDlg& dialog) {
    std::vector<ListItem> items;
    for (int i = 0; i < dialog.m_sourceList.GetCount(); ++i) {
        std::string path;
        dialog.m_sourceList.GetText(i, path);
        const auto* kind = static_cast<const std::int32_t*>(dialog.m_sourceList.GetItemDataPtr(i));
        items.push_back(ListItem{path, kind != nullptr ? *kind : -1});
    }
    return items;
}

inline constexpr std::int32_t kDirectory = static_cast<std::int32_t>(SourceKind::Directory);
inline constexpr std::int32_t kFile = static_cast<std::int32_t>(SourceKind::File);

// The main dialog, run modally as the application runs it, with the test's
// actions as the operator's.
class MainDialogRun {
public:
    explicit MainDialogRun(ScriptedModalServices& services) : m_services(services) {}

    // Runs `actions` while the dialog is shown; the dialog then ends.
    INT_PTR Run(std::function<void(CZandrelDlg&, QDialog&)> actions) {
        theApp.m_pMainWnd = &m_dialog;
        m_services.dialogScripts.push_front([this, actions = std::move(actions)](QDialog& window) {
            m_window = &window;
            actions(m_dialog, window);
        });
        return m_dialog.DoModal();
    }

    void Click(int id) {
        auto* button = qobject_cast<QPushButton*>(WidgetOf(m_dialog.GetDlgItem(id)));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Types into an edit box as the operator does: replaces its text.
    void Type(int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(m_dialog.GetDlgItem(id)));
        QVERIFY(edit != nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString EditText(int id) const {
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(m_dialog.GetDlgItem(id)));
        return edit != nullptr ? edit->text() : QString();
    }

    void Select(int index) {
        auto* list = qobject_cast<QListWidget*>(WidgetOf(m_dialog.GetDlgItem(IDC_LIST_SOURCES)));
        QVERIFY(list != nullptr);
        const QRect rect = list->visualItemRect(list->item(index));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    CZandrelDlg& dialog() { return m_dialog; }

private:
    ScriptedModalServices& m_services;
    CZandrelDlg m_dialog;
    QDialog* m_window = nullptr;
};
