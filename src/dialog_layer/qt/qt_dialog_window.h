#pragma once

#include <QDialog>

#include "dialog_layer/backend.h"
#include "dialog_layer/dialog_units.h"

namespace zandrel {

// The Qt window of a dialog. It hands Esc, the close box, clicks, painting
// and the window menu to its dialog object, which decides what they do.
class QtDialogWindow final : public QDialog {
public:
    QtDialogWindow(backend::DialogEvents& events, QWidget* owner);

    // Cancel and OK go through the dialog's command table, as Esc and the
    // close box send IDCANCEL on the original platform.
    void reject() override;
    void accept() override;

    backend::DialogEvents& events() { return events_; }

    DialogBaseUnits baseUnits_;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Files and folders from the file manager; the dialog decides what a drop does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The list boxes' key presses go to the dialog first; the edit boxes
    // leave dropped files to the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    backend::DialogEvents& events_;
};

}  // namespace zandrel
