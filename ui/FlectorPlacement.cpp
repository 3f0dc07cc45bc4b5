/*
 * Works out the selection window's size and its screen rectangle from plain numbers; Place takes a
 * width and height such as SizeFor returns.
 */
#include "ui/FlectorPlacement.h"

#include <algorithm>

namespace flector {

namespace {
constexpr int32_t kRightOfCell = 8;
}

Size SizeFor(int32_t gridWidth, int32_t gridHeight, int32_t frameWidth, int32_t frameHeight, int32_t scrollBarExtent,
             const cmcRect& workArea)
{
    Size size{gridWidth + frameWidth, gridHeight + frameHeight, false};
    if (size.width > workArea.Width() || size.height > workArea.Height()) {
        size.scrollBars = true;
        // Example: a grid 910 wide in an 800-wide area with a bar extent of 17 gives min(927, 800)
        // = 800; the height gains 17 too, even when it fitted.
        size.width = std::min(size.width + scrollBarExtent, workArea.Width());
        size.height = std::min(size.height + scrollBarExtent, workArea.Height());
    }
    return size;
}

cmcRect Place(int32_t x, int32_t y, int32_t cellHeight, int32_t width, int32_t height, const cmcRect& workArea)
{
    int32_t left = x + kRightOfCell;
    int32_t top = y + cellHeight;
    bool onBottom = false;
    if (top + height > workArea.bottom) {
        // The room above the cell is y - workArea.top. For example, with y 300, top 0 and height
        // 320 there is no room, so the window is pinned to the bottom.
        if (height >= y - workArea.top) {
            top = workArea.bottom - height;
            onBottom = true;
        } else {
            top = y - height;
        }
    }
    if (left + width > workArea.right) {
        // Going left of the cell is tried only when the window is pinned to the bottom, where it
        // may overlap the cell's rows.
        if (onBottom && width < x - workArea.left)
            left = x - width;
        else
            left = workArea.right - width;
    }
    return cmcRect{left, top, left + width, top + height};
}

} // namespace flector
