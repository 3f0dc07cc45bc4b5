// Margins, page breaking and the frame of a printed page, as numbers.
#include "markup/cmcPrintLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintEdges, MarginsInMillimetresAtThePrintersVerticalResolution)
{
    struct Case {
        const char* margins;
        int32_t width, height, dpi;
        cmcPrintEdges edges;
    };
    for (const Case& c : {
             // 15 mm at 600 dpi is 354.3 pixels, truncated.
             Case{"15,10,5,5", 4960, 7016, 600, {354, 236, 4960 - 118, 7016 - 118}},
             Case{" 15 , 10,5 ,5 ", 4960, 7016, 600, {354, 236, 4842, 6898}},
             Case{"15,10,5,5", 2480, 3508, 300, {177, 118, 2480 - 59, 3508 - 59}},
             // The vertical resolution serves both directions; missing fields are no margin.
             Case{"25", 1000, 2000, 254, {250, 0, 1000, 2000}},
             Case{"", 1000, 2000, 600, {0, 0, 1000, 2000}},
         })
        EXPECT_EQ(PrintEdges(c.margins, c.width, c.height, c.dpi), c.edges) << c.margins << " at " << c.dpi;
}

TEST(PrintEdges, PointsBecomePixelsRounded)
{
    EXPECT_EQ(PointsToPixels(9, 600), 75);
    EXPECT_EQ(PointsToPixels(14, 600), 117); // 116.7
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(-9, 600), -75);
}

TEST(PageList, EntriesAreTwoBytesHighFirstAndKeptInRange)
{
    cmcPageList pages;
    pages.Append(300);
    pages.Append(0);
    pages.Append(70000);
    pages.Append(-4);
    EXPECT_EQ(pages.Counts(), (std::vector<int32_t>{300, 0, 0xFFFF, 0}));
    EXPECT_EQ(pages.Count(4), 0);
    EXPECT_EQ(pages.Count(-1), 0);
}

TEST(BreakPages, CutsLinesIntoPagesRepeatingTheFixedOnes)
{
    // Columns: 0 fixed (5 wide); 2..4 one heading spanning three columns, so that no page may
    // end before 3 or 4.
    const std::vector<int32_t> spanned{5, 10, 10, 10, 10, 10, 10};
    const std::vector<bool> span{true, true, true, false, false, true, true};
    struct Case {
        const char* what;
        std::vector<int32_t> sizes;
        int32_t fixed;
        int32_t area;
        std::vector<bool> mayEnd;
        std::vector<int32_t> pages;
    };
    for (const Case& c : {
             Case{"all fit, exactly", {10, 10, 10, 10}, 1, 40, {}, {3}},
             Case{"rows over three pages", {10, 10, 10, 10, 10, 10}, 1, 35, {}, {2, 2, 1}},
             Case{"the span stays together", spanned, 1, 40, span, {1, 3, 2}},
             Case{"the same without the span", spanned, 1, 40, {}, {3, 3}},
             // Wider than the area: the span is cut where it must be, a page never goes empty.
             Case{"a span wider than the area", spanned, 1, 30, span, {1, 2, 2, 1}},
             Case{"a column wider than the area", {5, 50, 50}, 1, 30, {}, {1, 1}},
             Case{"fixed lines wider than the area", {50, 10, 10}, 1, 30, {}, {1, 1}},
             Case{"fixed lines only", {10, 10}, 2, 100, {}, {0}},
             Case{"no lines", {}, 0, 100, {}, {0}},
         })
        EXPECT_EQ(BreakPages(c.sizes, c.fixed, c.area, c.mayEnd).Counts(), c.pages) << c.what;
}

TEST(LayoutFrame, BarsTextsAndAreaFollowTheLineHeight)
{
    cmcPrintFrame frame = LayoutFrame(cmcPrintEdges{354, 236, 4842, 6898}, -117);
    EXPECT_EQ(frame.lineHeight, 117);
    EXPECT_EQ(frame.gap, 12);
    EXPECT_EQ(frame.textTop, 236);
    EXPECT_EQ(frame.topBar, (cmcRect{354, 236 + 117 + 12, 4842, 236 + 117 + 24}));
    EXPECT_EQ(frame.makerTop, 6898 - 117 - 1);
    EXPECT_EQ(frame.bottomBar, (cmcRect{354, 6898 - 117 - 12, 4842, 6898 - 117}));
    EXPECT_EQ(frame.area, (cmcRect{354, 236 + 117 + 24 + 60, 4842, 6898 - 117 - 12 - 60}));
}

} // namespace
