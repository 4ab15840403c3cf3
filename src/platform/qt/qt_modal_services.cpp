/*
 * Shows dialogs, message boxes, file pickers and popup menus through Qt, each in a nested event
 * loop that returns once the user has answered. Texts and paths become Qt strings on the way in,
 * and chosen paths become byte strings on the way out. A cancelled picker or menu comes back as an
 * empty optional. BackendModalServices hands out one shared instance.
 */
#include "platform/qt/qt_modal_services.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>

#include "platform/box_text.h"
#include "platform/qt/qt_dialog_window.h"
#include "platform/qt/qt_widgets.h"

namespace {

QMessageBox::Icon IconOfType(UINT type) {
    // The icon kind is a number and not a set of flags: MB_ICONEXCLAMATION (0x30) holds the bits
    // of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so the masked value is compared
    // whole.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// "*.*" matches every name on the original platform, also names without a
// dot; here that is "*".
QString QtPatterns(const std::string& patterns) {
    // Turns the semicolon list into the space-separated one Qt reads: "*.txt;*.*" becomes "*.txt
    // *".
    QStringList result;
    for (const QString& pattern : QString::fromStdString(patterns).split(u';', Qt::SkipEmptyParts)) {
        result << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    return result.join(u' ');
}

}  // namespace

ModalServices& BackendModalServices() {
    static QtModalServices qtServices;
    return qtServices;
}

int QtModalServices::RunDialog(DialogWindow& dialog) {
    // Comes before exec so that the dialog is filled in when it first appears; a dialog run a
    // second time is not initialised again.
    BuildDialogWindow(dialog);
    return dialog.exec();
}

int QtModalServices::ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
    QMessageBox box(WidgetOf(owner));
    box.setIcon(IconOfType(request.type));
    box.setWindowTitle(QString::fromStdString(request.caption));
    // Qt would otherwise guess from the content whether the text is markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(WrappedForBox(request.text)));
    if (!request.detail.empty()) {
        box.setInformativeText(QString::fromStdString(WrappedForBox(request.detail)));
        // QMessageBox has no accessor for this label, so it is found by Qt's internal object name,
        // after setInformativeText has created it. If the name is not found, the box keeps Qt's
        // defaults.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            // Paths may hold '<': never let the reason be taken for markup.
            label->setTextFormat(Qt::PlainText);
            // Its lines are made to fit already; Qt would end them after a hyphen inside a name too.
            label->setWordWrap(false);
        }
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    // OK is the one button, so closing the box in another way counts as OK too.
    return IDOK;
}

std::optional<std::string> QtModalServices::PickFolder(HWND owner, const FolderPickerRequest& request) {
    QFileDialog picker(WidgetOf(owner), QString::fromStdString(request.title));
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own picker speaks the dialog's language; a desktop's would speak the desktop's.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    // decodeName and encodeName convert between the file system's byte names and QString; the
    // result below goes back the same way.
    const QString initial = QFile::decodeName(request.initialSelection.c_str());
    // A starting folder that is gone or is not a directory is ignored, and the picker opens where
    // Qt chooses.
    if (!initial.isEmpty() && QFileInfo(initial).isDir()) {
        picker.setDirectory(initial);
    }
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(picker.selectedFiles().first()).toStdString();
}

std::optional<std::vector<std::string>> QtModalServices::PickOpenFiles(HWND owner,
                                                                      const OpenFileRequest& request) {
    QFileDialog dialog(WidgetOf(owner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.allowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The filter keeps its own name; its patterns follow in parentheses,
    // where Qt reads them, and stay hidden.
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
        // A filter "Images" with "*.png;*.bmp" becomes "Images (*.png *.bmp)". Both parts go into
        // one arg call, so a "%2" inside the name is not replaced.
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), QtPatterns(filter.patterns));
    }
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) {
        paths.push_back(QFile::encodeName(file).toStdString());
    }
    return paths;
}

std::optional<UINT> QtModalServices::TrackMenu(HWND owner, const std::vector<MenuItem>& items,
                                               POINT screenPosition) {
    QMenu menu(WidgetOf(owner));
    for (const MenuItem& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
        } else {
            // The command id travels as the action's data and is read back from the chosen action.
            menu.addAction(QString::fromStdString(item.text))->setData(item.id);
        }
    }
    const QAction* chosen = menu.exec(QPoint(screenPosition.x, screenPosition.y));
    // A menu dismissed without a choice stays distinct from a chosen item whose id is 0.
    if (chosen == nullptr) {
        return std::nullopt;
    }
    return chosen->data().toUInt();
}
