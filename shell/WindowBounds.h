#pragma once

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Pulls stored window bounds back so that at least 16 pixels stay inside the work area.
// The checks run in a fixed order, each on the result of the one before.
[[nodiscard]] inline WindowRect ClampToWorkArea(WindowRect r, const WindowRect& work)
{
    int right = work.left + work.width;
    int bottom = work.top + work.height;
    if (r.left > right - 16)
        r.left = right - 16;
    if (r.top > bottom - 16)
        r.top = bottom - 16;
    if (r.left + r.width < work.left + 16)
        r.left = work.left + 16 - r.width;
    if (r.top < work.top)
        r.top = work.top;
    return r;
}
