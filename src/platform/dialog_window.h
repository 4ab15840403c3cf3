#pragma once

#include <memory>

#include <QDialog>

#include "platform/dialog_template.h"
#include "platform/dialog_units.h"

class CDialogEx;

// The Qt window of a CDialogEx. It hands Esc, the close box, painting and
// the window menu to its dialog object, which decides what they do.
class DialogWindow final : public QDialog {
public:
    DialogWindow(CDialogEx& dialog, QWidget* owner);

    void DefaultPaint(QPaintEvent* event) { QDialog::paintEvent(event); }

    // Cancel and OK go through the dialog's command table, as Esc and the
    // close box send IDCANCEL on the original platform.
    void reject() override;
    void accept() override;

    DialogBaseUnits baseUnits;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CDialogEx& m_dialog;
};

// Builds the window and its controls from the template, in template order.
std::unique_ptr<DialogWindow> BuildDialogWindow(const DialogTemplate& dialogTemplate, CDialogEx& dialog,
                                                QWidget* owner);
