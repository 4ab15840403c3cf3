#include "platform/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

// a * b / c rounded half away from zero, for c > 0.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogBaseUnits BaseUnitsOfFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // (width / 26 + 1) / 2 is the original platform's rounded average of 52.
    return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

int DialogUnitsToPixelsX(int x, const DialogBaseUnits& units) { return MulDiv(x, units.baseX, 4); }

int DialogUnitsToPixelsY(int y, const DialogBaseUnits& units) { return MulDiv(y, units.baseY, 8); }

QRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units) {
    // Position and size are converted one by one, as the original platform
    // creates dialog controls.
    return QRect(DialogUnitsToPixelsX(rect.x, units), DialogUnitsToPixelsY(rect.y, units),
                 DialogUnitsToPixelsX(rect.width, units), DialogUnitsToPixelsY(rect.height, units));
}

QFont DialogFontFor(const DialogFont& font) {
    QFont result = QApplication::font();
    result.setPointSize(font.pointSize);
    result.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    result.setItalic(font.italic);
    return result;
}
