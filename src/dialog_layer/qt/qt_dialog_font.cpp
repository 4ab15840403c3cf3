/*
 * Measures a font's base units and makes the Qt font for a template's font.
 */
#include "dialog_layer/qt/qt_dialog_font.h"

#include <QApplication>
#include <QFontMetrics>

namespace zandrel {

DialogBaseUnits BaseUnitsOfFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{AverageLetterWidth(width), metrics.height()};
}

QFont DialogFontFor(const DialogFont& font) {
    QFont result = QApplication::font();
    result.setPointSize(font.pointSize);
    // Only two weights come out: 700 and above is bold, anything lower normal, so 600 ends up
    // normal.
    result.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    result.setItalic(font.italic);
    return result;
}

}  // namespace zandrel
