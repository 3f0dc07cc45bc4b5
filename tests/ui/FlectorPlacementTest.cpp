// Where the selection window goes, over a model of the screen.
#include "ui/FlectorPlacement.h"

#include <gtest/gtest.h>

namespace {

// A 1280 x 800 screen whose panel takes the bottom 40 pixels.
const cmcRect kWorkArea{0, 0, 1280, 760};

TEST(FlectorPlacement, BelowTheCellAboveItOrOnTheBottomAndThenLeftOfIt)
{
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        cmcRect expected;
    };
    const int32_t h = 20; // cell height
    const Case cases[] = {
        {"room below", 100, 100, 200, 150, {108, 120, 308, 270}},
        {"fits exactly above the bottom", 100, 590, 200, 150, {108, 610, 308, 760}},
        {"no room below, room above", 100, 700, 200, 150, {108, 550, 308, 700}},
        {"room on neither side: on the bottom", 100, 300, 200, 500, {108, 260, 308, 760}},
        {"as tall as the room above: on the bottom", 100, 500, 200, 500, {108, 260, 308, 760}},
        {"past the right edge: against it", 1200, 100, 200, 150, {1080, 120, 1280, 270}},
        {"above the cell and past the right edge: against it", 1200, 700, 200, 150, {1080, 550, 1280, 700}},
        {"on the bottom and past the right edge: left of the cell", 1200, 300, 200, 500, {1000, 260, 1200, 760}},
        {"on the bottom, too wide for the left: against the right edge", 150, 300, 1200, 500, {80, 260, 1280, 760}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flector::Place(c.x, c.y, h, c.width, c.height, kWorkArea), c.expected) << c.what;

    // A work area that does not start at the screen's corner.
    const cmcRect offset{0, 30, 1280, 800};
    EXPECT_EQ(flector::Place(100, 700, h, 200, 669, offset), (cmcRect{108, 31, 308, 700}));
    EXPECT_EQ(flector::Place(100, 700, h, 200, 670, offset), (cmcRect{108, 130, 308, 800}));
}

TEST(FlectorPlacement, ASheetLargerThanTheWorkAreaScrolls)
{
    flector::Size fits = flector::SizeFor(300, 400, 6, 6, 17, kWorkArea);
    EXPECT_EQ(fits.width, 306);
    EXPECT_EQ(fits.height, 406);
    EXPECT_FALSE(fits.scrollBars);

    // Taller than the work area: both bars, and the work area's height.
    flector::Size tall = flector::SizeFor(300, 2000, 6, 6, 17, kWorkArea);
    EXPECT_TRUE(tall.scrollBars);
    EXPECT_EQ(tall.width, 323);
    EXPECT_EQ(tall.height, 760);

    flector::Size wide = flector::SizeFor(1300, 100, 6, 6, 17, kWorkArea);
    EXPECT_TRUE(wide.scrollBars);
    EXPECT_EQ(wide.width, 1280);
    EXPECT_EQ(wide.height, 123);
}

} // namespace
