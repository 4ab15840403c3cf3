#include "ui/minimized_icon.h"

namespace zandrel {

IconPosition MinimizedIconPosition(int iconWidth, int iconHeight, const CRect& client) {
    // C++ division truncates toward zero: 100 x 0 with a 32 x 32 icon gives
    // y = -31 / 2 = -15, not -16.
    return IconPosition{(client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2};
}

}  // namespace zandrel
