#pragma once

#include <QFont>
#include <QRect>

#include "dialog_layer/dialog_units.h"

namespace zandrel {

// Base units of a dialog font, measured with Qt's font metrics.
DialogBaseUnits BaseUnitsOfFont(const QFont& font);

// The font a template's font stands for: the platform's UI font at the
// template's point size, in the template's weight and slant.
QFont DialogFontFor(const DialogFont& font);

inline QRect ToQRect(const CRect& rect) {
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace zandrel
