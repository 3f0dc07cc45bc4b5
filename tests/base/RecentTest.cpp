/*
 * Tests cmcRecent, the recent-file list. Paths match without regard to case, the list holds at
 * most ten entries, and Entry with a folder shows files directly in that folder by name alone.
 */
#include "base/cmcRecent.h"

#include <gtest/gtest.h>

TEST(Recent, SameFileInAnyCaseKeepsOneEntryAtTheFront)
{
    cmcRecent r;
    r.AddToFront("/data/a.icf");
    r.AddToFront("/data/b.icf");
    // The same path in another case replaces the old entry and moves to the front with the new
    // spelling.
    r.AddToFront("/DATA/A.ICF");
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Entry(0), "/DATA/A.ICF");
    EXPECT_EQ(r.Entry(1), "/data/b.icf");
    // Adding a duplicate to the back keeps its place at index 1 but takes the new spelling.
    r.AddToBack("/data/b.ICF");
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Entry(1), "/data/b.ICF");
}

TEST(Recent, EleventhFileDropsTheOldest)
{
    cmcRecent r;
    for (int i = 0; i < 11; ++i)
        r.AddToFront("/d/f" + std::to_string(i) + ".icf");
    ASSERT_EQ(r.Count(), 10);
    EXPECT_EQ(r.Entry(0), "/d/f10.icf");
    EXPECT_EQ(r.Entry(9), "/d/f1.icf");
    // An index past the last entry gives an empty string.
    EXPECT_EQ(r.Entry(10), "");
    r.AddToBack("/d/late.icf");
    EXPECT_EQ(r.Count(), 10);
    EXPECT_EQ(r.Entry(9), "/d/f1.icf") << "adding to a full list's back drops the new entry";
}

TEST(Recent, FilesInTheCurrentFolderShowByNameAlone)
{
    cmcRecent r;
    r.AddToFront("/home/u/radio/b.icf");
    r.AddToFront("/home/u/radio/sub/a.icf");
    struct Case {
        int index;
        const char* folder;
        const char* shown;
    } cases[] = {
        {1, "/home/u/radio", "b.icf"},
        {1, "/home/u/radio/", "b.icf"},
        {1, "/HOME/U/RADIO", "b.icf"},
        {0, "/home/u/radio", "/home/u/radio/sub/a.icf"},
        {1, "", "/home/u/radio/b.icf"},
    };
    // The folder matches with or without a trailing slash and in any case. A file in a subfolder
    // keeps its full path, and an empty folder shows every path in full.
    for (const Case& c : cases)
        EXPECT_EQ(r.Entry(c.index, c.folder), c.shown) << c.folder;
}
