#pragma once

#include "dialog_layer/dialog_template.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

// Base units of a dialog font: baseX is the average width of the 52 letters
// A-Z a-z, rounded; baseY the font's height. The backend measures them.
struct DialogBaseUnits {
    int baseX = 0;
    int baseY = 0;

    friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

// baseX from the width of the 52 letters A-Z a-z together, as the original
// platform rounds their average.
int AverageLetterWidth(int widthOf52Letters);

// x pixels = x * baseX / 4, y pixels = y * baseY / 8, rounded to the nearest
// pixel as the original platform's MulDiv rounds.
int DialogUnitsToPixelsX(int x, const DialogBaseUnits& units);
int DialogUnitsToPixelsY(int y, const DialogBaseUnits& units);
CRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units);

}  // namespace zandrel
