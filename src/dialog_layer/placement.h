#pragma once

namespace zandrel {

// Where the dialogs' windows open: a window without an owner in the middle
// of the screen's work area, every other one in the middle of its owner.
// Plain numbers, so that the backends' sources that include the toolkit's
// or the system's headers can use it as well.
namespace placement {

// Screen coordinates; right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// The upper left corner of a window of `width` × `height`, frame included,
// whose middle is the middle of `over`. The window is then moved as little
// as it takes to lie inside `workArea`; one larger than the work area keeps
// its upper left corner, and with it the caption, on the screen.
Point CentredOn(const Rect& over, int width, int height, const Rect& workArea);

}  // namespace placement

}  // namespace zandrel
