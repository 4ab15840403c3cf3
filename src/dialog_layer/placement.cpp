#include "dialog_layer/placement.h"

#include <algorithm>

namespace zandrel {

namespace placement {
namespace {

// The start of a span of `length` centred on [low, high), then kept in [least, most).
int CentredStart(int low, int high, int length, int least, int most) {
    // Floor division: a centre between two pixels rounds the same way on either side of zero.
    const int sum = low + high - length;
    const int start = sum >= 0 ? sum / 2 : -((1 - sum) / 2);
    return std::max(least, std::min(start, most - length));
}

}  // namespace

Point CentredOn(const Rect& over, int width, int height, const Rect& workArea) {
    return Point{CentredStart(over.left, over.right, width, workArea.left, workArea.right),
                 CentredStart(over.top, over.bottom, height, workArea.top, workArea.bottom)};
}

}  // namespace placement

}  // namespace zandrel
