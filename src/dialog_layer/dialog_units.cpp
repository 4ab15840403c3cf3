#include "dialog_layer/dialog_units.h"

namespace zandrel {

namespace {

// a * b / c rounded half away from zero, for c > 0.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

int AverageLetterWidth(int widthOf52Letters) {
    return (widthOf52Letters / 26 + 1) / 2;
}

int DialogUnitsToPixelsX(int x, const DialogBaseUnits& units) {
    return MulDiv(x, units.baseX, 4);
}

int DialogUnitsToPixelsY(int y, const DialogBaseUnits& units) {
    return MulDiv(y, units.baseY, 8);
}

CRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units) {
    // Position and size are converted one by one, as the original platform
    // creates dialog controls.
    const int left = DialogUnitsToPixelsX(rect.x, units);
    const int top = DialogUnitsToPixelsY(rect.y, units);
    return CRect{left, top, left + DialogUnitsToPixelsX(rect.width, units),
                 top + DialogUnitsToPixelsY(rect.height, units)};
}

}  // namespace zandrel
