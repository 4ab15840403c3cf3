#pragma once

#include "dialog_layer/wnd.h"

namespace zandrel {

struct IconPosition {
    int x = 0;
    int y = 0;

    friend bool operator==(const IconPosition&, const IconPosition&) = default;
};

// Where the icon of a minimised window is drawn: centred in the client
// rectangle, with integer division truncating toward zero.
IconPosition MinimizedIconPosition(int iconWidth, int iconHeight, const CRect& client);

}  // namespace zandrel
