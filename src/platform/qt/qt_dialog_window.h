#pragma once

#include <QDialog>

#include "platform/dialog_units.h"
#include "platform/dialog_window.h"

// The Qt window of a dialog. It hands Esc, the close box, painting and the
// window menu to its dialog object, which decides what they do.
class DialogWindow final : public QDialog {
public:
    DialogWindow(DialogWindowEvents& events, QWidget* owner);

    // Paints as a plain dialog does; only while a paint event is handled.
    void PaintDefault();

    // Cancel and OK go through the dialog's command table, as Esc and the
    // close box send IDCANCEL on the original platform.
    void reject() override;
    void accept() override;

    DialogWindowEvents& events() { return m_events; }

    DialogBaseUnits baseUnits;
    bool initialised = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DialogWindowEvents& m_events;
    QPaintEvent* m_paintEvent = nullptr;
};
