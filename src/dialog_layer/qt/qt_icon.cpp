/*
 * Gathers the image files of one icon resource into a single QIcon, one addFile per entry.
 */
#include "dialog_layer/qt/qt_icon.h"

#include <QString>

namespace zandrel {

QIcon IconOfHandle(HICON icon) {
    QIcon result;
    if (icon != nullptr) {
        for (const std::string& file : icon->files) {
            result.addFile(QString::fromStdString(file));
        }
    }
    return result;
}

}  // namespace zandrel
