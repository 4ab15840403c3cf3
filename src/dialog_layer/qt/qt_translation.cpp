#include "dialog_layer/qt/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zandrel {

bool InstallChineseQtTranslation() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates and sizes in the file dialog follow the same locale.
    QLocale::setDefault(chinese);
    // Owned by the application, which keeps it installed until it ends.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace zandrel
