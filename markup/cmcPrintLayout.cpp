/*
 * Converts page geometry into printer pixels. PrintEdges reads the millimetre margins into page
 * edges, and LayoutFrame places the title line, the two bars, the maker line and the cell area
 * inside those edges. BreakPages divides line sizes into pages of a given area and records each
 * page's count in a cmcPageList, two bytes per page. The functions share no state; they are tied
 * together only by working in the same device pixels.
 */
#include "markup/cmcPrintLayout.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

std::string_view trimmed(std::string_view text)
{
    // An all-blank or empty field gives an empty view.
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A non-blank character exists here, so find_last_not_of cannot return npos; the length runs
    // from the first to the last non-blank character inclusive.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int32_t decimal(std::string_view field)
{
    field = trimmed(field);
    // from_chars rejects a leading '+', so it is removed first; "-5" still parses as -5.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int32_t value = 0;
    // On failure or overflow from_chars leaves value at 0, so an empty or unreadable field reads
    // as 0. Trailing text after the digits is ignored, so "12mm" reads as 12.
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// mm * dpi / 25.4 in whole numbers, truncated toward zero.
int32_t millimetresToPixels(int32_t millimetres, int32_t pixelsPerInch)
{
    // Multiplying by 10 and dividing by 254 is the same as dividing by 25.4. The 64-bit product
    // cannot overflow. Example: 10 mm at 300 dpi gives 30000 / 254 = 118.
    return int32_t(int64_t(millimetres) * pixelsPerInch * 10 / 254);
}

} // namespace

cmcPrintEdges PrintEdges(std::string_view margins, int32_t pageWidth, int32_t pageHeight, int32_t pixelsPerInchY)
{
    // Fields are read in the order left, top, right, bottom. Once the text runs out, margins
    // becomes empty and the remaining fields stay 0; any fields after the fourth are ignored.
    int32_t mm[4] = {0, 0, 0, 0};
    for (int32_t& field : mm) {
        size_t comma = margins.find(',');
        field = decimal(margins.substr(0, comma));
        margins = comma == std::string_view::npos ? std::string_view() : margins.substr(comma + 1);
    }
    // Right and bottom are measured back from the page size. Example: a page 2480 pixels wide with
    // a 10 mm right margin at 300 dpi puts right at 2480 - 118 = 2362.
    return cmcPrintEdges{millimetresToPixels(mm[0], pixelsPerInchY), millimetresToPixels(mm[1], pixelsPerInchY),
                         pageWidth - millimetresToPixels(mm[2], pixelsPerInchY),
                         pageHeight - millimetresToPixels(mm[3], pixelsPerInchY)};
}

int32_t PointsToPixels(int32_t points, int32_t pixelsPerInch)
{
    int64_t product = int64_t(points) * pixelsPerInch;
    // Rounds half away from zero. Example: 10 pt at 96 dpi gives (960 + 36) / 72 = 13; 3 pt at 12
    // dpi gives (36 + 36) / 72 = 1. A negative product rounds symmetrically.
    return int32_t(product >= 0 ? (product + 36) / 72 : (product - 36) / 72);
}

void cmcPageList::Append(int32_t count)
{
    // The clamp keeps every count inside two bytes, so Count reads back exactly what was appended.
    count = std::clamp(count, 0, kMaxCount);
    bytes_.Append(uint8_t(count >> 8));
    bytes_.Append(uint8_t(count & 0xFF));
}

int32_t cmcPageList::Count(int32_t page) const
{
    if (page < 0 || page >= Pages())
        return 0;
    return int32_t(bytes_[size_t(page) * 2]) << 8 | bytes_[size_t(page) * 2 + 1];
}

std::vector<int32_t> cmcPageList::Counts() const
{
    std::vector<int32_t> counts;
    for (int32_t page = 0; page < Pages(); ++page)
        counts.push_back(Count(page));
    return counts;
}

cmcPageList BreakPages(const std::vector<int32_t>& sizes, int32_t fixed, int32_t area,
                       const std::vector<bool>& mayEndBefore)
{
    const int32_t n = int32_t(sizes.size());
    fixed = std::clamp(fixed, 0, n);
    int64_t fixedSize = 0;
    for (int32_t i = 0; i < fixed; ++i)
        fixedSize += sizes[size_t(i)];
    // An empty list allows a break before any line. A non-empty list allows a break only at
    // indices it covers and marks true.
    auto mayEnd = [&](int32_t i) { return mayEndBefore.empty() || (size_t(i) < mayEndBefore.size() && mayEndBefore[size_t(i)]); };

    cmcPageList pages;
    for (int32_t start = fixed; start < n;) {
        // Every page starts with the fixed lines already counted, because they repeat on each
        // page.
        int64_t running = fixedSize;
        int32_t taken = 0;
        int32_t lastEnd = 0;
        int32_t i = start;
        for (; i < n && taken < cmcPageList::kMaxCount; ++i) {
            // The break place is recorded before line i's size is added. lastEnd is therefore the
            // number of lines that would end the page just before line i.
            if (taken > 0 && mayEnd(i))
                lastEnd = taken;
            running += sizes[size_t(i)];
            // The taken > 0 test lets a single line that overflows the area on its own still make
            // a page, so the loop always advances.
            if (running > area && taken > 0)
                break;
            ++taken;
        }
        // The page is cut back to the last allowed break only when lines remain after it. Example:
        // sizes 50, 50, 50, no fixed lines, area 120: the first page overflows at the third line
        // and takes 2, and the second page takes the 1 that is left.
        int32_t count = i < n && lastEnd > 0 ? lastEnd : taken;
        pages.Append(count);
        start += count;
    }
    // When no lines follow the fixed ones, the loop makes no page, so an empty page is added.
    if (pages.Pages() == 0)
        pages.Append(0);
    return pages;
}

cmcPrintFrame LayoutFrame(const cmcPrintEdges& edges, int32_t lineHeight)
{
    cmcPrintFrame frame;
    // A negative line height is used by its magnitude.
    const int32_t L = std::abs(lineHeight);
    // Example: L = 20 gives g = 3, so the top bar spans edges.top + 23 to + 26, the bottom bar
    // spans edges.bottom - 23 to - 20, and the area keeps 15 pixels clear of each bar.
    const int32_t g = L / 10 + 1;
    frame.lineHeight = L;
    frame.gap = g;
    frame.textTop = edges.top;
    frame.topBar = cmcRect{edges.left, edges.top + L + g, edges.right, edges.top + L + 2 * g};
    frame.makerTop = edges.bottom - L - 1;
    frame.bottomBar = cmcRect{edges.left, edges.bottom - L - g, edges.right, edges.bottom - L};
    frame.area = cmcRect{edges.left, frame.topBar.bottom + 5 * g, edges.right, frame.bottomBar.top - 5 * g};
    return frame;
}
