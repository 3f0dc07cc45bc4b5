#pragma once

#include "markup/cmcFont.h"

#include <cstdint>
#include <string_view>

// A rectangle in device pixels; right and bottom are the first pixels outside, as in a fill.
struct cmcRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] int32_t Width() const { return right - left; }
    [[nodiscard]] int32_t Height() const { return bottom - top; }
    bool operator==(const cmcRect&) const = default;
};

struct cmcSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const cmcSize&) const = default;
};

// The pictures a sheet draws its error and warning marks from (the tree's image list).
class cmcImageList {
public:
    virtual ~cmcImageList() = default;
    [[nodiscard]] virtual int32_t Width() const = 0;
    [[nodiscard]] virtual int32_t Height() const = 0;
};

// What sheet drawing and measuring need of a screen or printer surface. Colours are the
// markup's values (0x00BBGGRR, system colours 0x80000000 + index); the surface maps them.
// Text is in the overlay's encoding and drawn with a transparent background.
class cmcCanvas {
public:
    virtual ~cmcCanvas() = default;

    // Drawing is clipped to this rectangle until the next call.
    virtual void SetClip(const cmcRect& rect) = 0;
    virtual void FillRect(const cmcRect& rect, uint32_t colour) = 0;
    virtual void SetFont(const cmcFont& font) = 0;
    virtual void SetTextColour(uint32_t colour) = 0;
    // Width and height of one line in the current font.
    [[nodiscard]] virtual cmcSize TextExtent(std::string_view text) = 0;
    virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
    virtual void DrawImage(const cmcImageList& list, int32_t index, int32_t x, int32_t y) = 0;
    // A closed outline filled with fill and drawn in pen colour; points are x, y pairs.
    virtual void Polygon(const int32_t* points, int32_t count, uint32_t pen, uint32_t fill) = 0;
    [[nodiscard]] virtual int32_t PixelsPerInchY() const = 0;
};
