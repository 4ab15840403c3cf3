/*
 * Builds a QIcon by adding each image file that the icon resource lists.
 */
#include "platform/icon.h"

#include <QIcon>
#include <QString>

QIcon IconOfHandle(HICON icon) {
    QIcon result;
    if (icon != nullptr) {
        for (const std::string& file : icon->files) {
            result.addFile(QString::fromStdString(file));
        }
    }
    return result;
}
