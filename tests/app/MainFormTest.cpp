/*
 * Checks window placement in two steps: ClampToWorkArea pulling a stored rectangle back so part of
 * it stays on a work area, and MainForm taking its caption, minimum size, icon lists and geometry
 * from an indEnviron. Once shown, moved and closed, the form writes its final geometry back into
 * that same indEnviron.
 */
#include "app/MainForm.h"
#include "shell/WindowBounds.h"
#include "base/indEnviron.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(WindowBounds, PulledBackOntoTheWorkArea)
{
    // Worked numbers: a window at left 2000 ends at 1264, which is 1280 − 16. One at left −900
    // with width 800 ends at −784, so −784 + 800 = 16 pixels remain inside. A top of −50 becomes
    // 0.
    const WindowRect work{0, 0, 1280, 760};
    struct Case {
        WindowRect stored;
        int left, top;
    } cases[] = {
        {{100, 100, 800, 600}, 100, 100},    // inside: unchanged
        {{2000, 100, 800, 600}, 1264, 100},  // right of the work area
        {{100, 900, 800, 600}, 100, 744},    // below
        {{-900, 100, 800, 600}, -784, 100},  // left: 16 pixels stay inside
        {{100, -50, 800, 600}, 100, 0},      // above: moved down to the top edge
        {{3000, 3000, 800, 600}, 1264, 744}, // checks use the results before them
    };
    for (const Case& c : cases) {
        WindowRect r = ClampToWorkArea(c.stored, work);
        EXPECT_EQ(r.left, c.left) << c.stored.left << "," << c.stored.top;
        EXPECT_EQ(r.top, c.top) << c.stored.left << "," << c.stored.top;
        // Only the position moves; the width comes back as stored in every case here.
        EXPECT_EQ(r.width, c.stored.width);
    }
    // The limits come from the work area's own edges. With its left at 100, the same −900 window
    // lands at 100 + 16 − 800 = −684, and top 10 is raised to the area's top 30.
    WindowRect shifted = ClampToWorkArea({-900, 10, 800, 600}, {100, 30, 1000, 700});
    EXPECT_EQ(shifted.left, -684);
    EXPECT_EQ(shifted.top, 30);
}

TEST(MainForm, CaptionIconsMinimumSizeAndStoredBounds)
{
    testsupport::ClearSettings();
    testsupport::ScopedTexts texts;
    // The lambda hands the environment a fixed 1024 × 768 screen size in place of the real
    // screen's.
    indEnviron env("Ferx Pelrun Form Test", "", {}, [] { return indEnviron::ScreenSize{1024, 768}; });
    env.WindowLeft = 40;
    env.WindowTop = 50;
    env.WindowWidth = 700;
    env.WindowHeight = 500;
    {
        MainForm form(env);
        EXPECT_EQ(form.windowTitle(), "Pelrun");
        EXPECT_EQ(form.minimumSize(), QSize(400, 200));
        EXPECT_EQ(form.TreeImages().size(), 6);
        EXPECT_EQ(form.ToolbarImages().size(), 15);
        for (const QIcon& icon : form.TreeImages() + form.ToolbarImages())
            EXPECT_FALSE(icon.pixmap(16, 16).toImage().allGray()) << "every icon has colour";
        EXPECT_EQ(form.geometry(), QRect(40, 50, 700, 500));
        form.show();
        // This geometry lives only in the widget until the block ends; the checks after it show it
        // reached env once the form was closed and destroyed.
        form.setGeometry(60, 70, 640, 480);
        form.close();
    }
    EXPECT_EQ(env.WindowLeft, 60);
    EXPECT_EQ(env.WindowTop, 70);
    EXPECT_EQ(env.WindowWidth, 640);
    EXPECT_EQ(env.WindowHeight, 480);
    env.ValidMarker = 0; // keep this test's settings out of the store
}
