#pragma once

#include "base/cmcBuff.h"
#include "markup/cmcCanvas.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The arithmetic of a printed sheet, without a printer: where the margins put the page's edges,
// how the columns and rows of a sheet fall onto pages, and where the frame (title, application
// title, bars, maker line) leaves room for the cells. All of it in printer pixels.

// The four edges inside which a page is printed: left and top are offsets from the page's
// top-left corner, right and bottom the first pixels outside.
struct cmcPrintEdges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const cmcPrintEdges&) const = default;
};

// The edges from the margins text "left,top,right,bottom" in millimetres (each field trimmed,
// decimal; a missing or unreadable field is 0). Millimetres become pixels with the vertical
// resolution in both directions, truncated.
[[nodiscard]] cmcPrintEdges PrintEdges(std::string_view margins, int32_t pageWidth, int32_t pageHeight,
                                       int32_t pixelsPerInchY);

// Points to pixels at a resolution, rounded as the system's font sizes are.
[[nodiscard]] int32_t PointsToPixels(int32_t points, int32_t pixelsPerInch);

// How many columns (or rows) each page holds after the fixed ones: a byte list with one
// two-byte entry per page, high byte first.
class cmcPageList {
public:
    static constexpr int32_t kMaxCount = 0xFFFF;

    // count is kept within 0..kMaxCount.
    void Append(int32_t count);
    [[nodiscard]] int32_t Pages() const { return int32_t(bytes_.Count() / 2); }
    // 0 for a page outside the list.
    [[nodiscard]] int32_t Count(int32_t page) const;
    [[nodiscard]] std::vector<int32_t> Counts() const;

private:
    cmcBuff bytes_;
};

// Cuts lines (columns or rows) of the given sizes into pages of at most `area` pixels, the first
// `fixed` lines repeating on every page. A page ends only before a line i with mayEndBefore[i]
// true (an empty list allows every line), taking the lines up to the last such place once the
// next line would overflow the area. When no such place lies within the page, the page takes
// the lines that fit, and always at least one, so that printing makes progress whatever the
// sizes. With no lines beyond the fixed ones, one page of none.
[[nodiscard]] cmcPageList BreakPages(const std::vector<int32_t>& sizes, int32_t fixed, int32_t area,
                                     const std::vector<bool>& mayEndBefore = {});

// The frame of a page for frame texts of height L: the title and the application title on the
// top edge, a bar g = L / 10 + 1 pixels high below them, the maker line above the bottom edge
// with a bar of the same height above it, and the area for the cells 5 g inside each bar.
struct cmcPrintFrame {
    int32_t lineHeight = 0;
    int32_t gap = 0;
    int32_t textTop = 0;
    int32_t makerTop = 0;
    cmcRect topBar;
    cmcRect bottomBar;
    cmcRect area;
};

[[nodiscard]] cmcPrintFrame LayoutFrame(const cmcPrintEdges& edges, int32_t lineHeight);
