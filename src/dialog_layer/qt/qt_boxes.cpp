// The message box, the pickers and the application's start over Qt.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "dialog_layer/backend.h"
#include "dialog_layer/qt/qt_translation.h"
#include "dialog_layer/qt/qt_widgets.h"

namespace zandrel {

namespace {

QMessageBox::Icon IconOfType(UINT type) {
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
    QStringList result;
    for (const QString& pattern : QString::fromStdString(patterns).split(u';', Qt::SkipEmptyParts)) {
        result << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    return result.join(u' ');
}

// Qt's own dialog with the caller's filters. A filter keeps its own name;
// its patterns follow in parentheses, where Qt reads them, and stay hidden.
void SetUpFileDialog(QFileDialog& dialog, const std::vector<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), QtPatterns(filter.patterns));
    }
    dialog.setNameFilters(names);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
}

}  // namespace

namespace backend {

class Toolkit final : public QApplication {
public:
    using QApplication::QApplication;
};

void ToolkitEnd::operator()(Toolkit* toolkit) const {
    delete toolkit;
}

ToolkitPtr StartToolkit(int& argc, char* argv[]) {
    ToolkitPtr toolkit(new Toolkit(argc, argv));
    if (!InstallChineseQtTranslation()) {
        // The dialog still works; only Qt's own buttons and pickers stay English.
        std::fprintf(stderr, "Qt's Chinese translation is missing in %s\n",
                     qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }
    return toolkit;
}

std::string ModulePath(const char* argv0) {
    return argv0 != nullptr ? argv0 : "";
}

// Qt took its own options out of `argv` when it started.
std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

void RunMessageLoop() {
    QApplication::exec();
}

// Qt's widgets need no registration.
bool InitControlClasses(std::uint32_t) {
    return true;
}

// Dialogs here host no embedded controls of other programs.
void InitControlContainer() {}

int ShowMessageBox(Window owner, const std::string& text, const std::string& detail, const std::string& caption,
                   unsigned type) {
    QMessageBox box(WidgetOf(owner));
    box.setIcon(IconOfType(type));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    if (!detail.empty()) {
        box.setInformativeText(QString::fromStdString(detail));
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            // Paths may hold '<': never let the reason be taken for markup.
            label->setTextFormat(Qt::PlainText);
            // Its lines are made to fit already; Qt would end them after a hyphen inside a name too.
            label->setWordWrap(false);
        }
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

std::optional<std::string> PickFolder(Window owner, const std::string& title, bool,
                                      const std::string& initialSelection) {
    QFileDialog picker(WidgetOf(owner), QString::fromStdString(title));
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own picker speaks the dialog's language; a desktop's would speak the desktop's.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    const QString initial = QFile::decodeName(initialSelection.c_str());
    if (!initial.isEmpty() && QFileInfo(initial).isDir()) {
        picker.setDirectory(initial);
    }
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(picker.selectedFiles().first()).toStdString();
}

std::optional<std::vector<std::string>> PickOpenFiles(Window owner, const std::vector<FileFilter>& filters,
                                                      bool allowMultiSelect, std::uint32_t, std::uint32_t,
                                                      const std::string& fileName) {
    QFileDialog dialog(WidgetOf(owner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(allowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    SetUpFileDialog(dialog, filters);
    const QString initial = QFile::decodeName(QByteArray::fromStdString(fileName));
    if (!initial.isEmpty()) {
        const QFileInfo initialInfo(initial);
        if (initialInfo.isDir()) {
            dialog.setDirectory(initial);
        } else if (initialInfo.dir().exists()) {
            // Its folder, and its name in the name field.
            dialog.selectFile(initial);
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) {
        paths.push_back(QFile::encodeName(file).toStdString());
    }
    return paths;
}

std::optional<std::string> PickSaveFile(Window owner, const std::vector<FileFilter>& filters,
                                        const std::string& defaultExtension, const std::string& fileName) {
    QFileDialog dialog(WidgetOf(owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    SetUpFileDialog(dialog, filters);
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (!fileName.empty()) dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace backend

}  // namespace zandrel
