#pragma once

#include <QFont>
#include <QRect>

#include "platform/dialog_template.h"

// Base units of a dialog font: baseX is the average width of the 52 letters
// A-Z a-z, rounded; baseY the font's height.
struct DialogBaseUnits {
    int baseX = 0;
    int baseY = 0;

    friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

DialogBaseUnits BaseUnitsOfFont(const QFont& font);

// x pixels = x * baseX / 4, y pixels = y * baseY / 8, rounded to the nearest
// pixel as the original platform's MulDiv rounds.
int DialogUnitsToPixelsX(int x, const DialogBaseUnits& units);
int DialogUnitsToPixelsY(int y, const DialogBaseUnits& units);
QRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units);

// The font a template's font stands for: the platform's UI font at the
// template's point size, in the template's weight and slant.
QFont DialogFontFor(const DialogFont& font);
