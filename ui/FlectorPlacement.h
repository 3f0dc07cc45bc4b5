#pragma once

#include "markup/cmcCanvas.h"

#include <cstdint>

// Where the selection window goes, worked out on a model of the screen so that it can be tested
// without one. Coordinates are screen pixels; the work area is the screen less its panels.
namespace flector {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool scrollBars = false;
};

// The window shows the whole grid (its columns and rows plus the frame) without scroll bars.
// When that is wider or taller than the work area, both scroll bars come on, the size is made
// again with their room, and each side is held to the work area's.
[[nodiscard]] Size SizeFor(int32_t gridWidth, int32_t gridHeight, int32_t frameWidth, int32_t frameHeight,
                           int32_t scrollBarExtent, const cmcRect& workArea);

// The window's rectangle for an edited cell whose top-left corner is at (x, y) and whose height
// is cellHeight: 8 pixels right of the cell's left edge, just below it. A window that would
// reach below the work area goes above the cell when there is room there, else onto the work
// area's bottom; one that would reach past the right edge then goes left of the cell when it
// sits on the bottom and fits there, else against the right edge.
[[nodiscard]] cmcRect Place(int32_t x, int32_t y, int32_t cellHeight, int32_t width, int32_t height,
                            const cmcRect& workArea);

} // namespace flector
