/*
 * Tests the preset TV tables. LoadPresetTvTable replaces the TV channel list with a numbered table
 * and blanks every record after it. AskAndLoadPresetTvTable first shows an OK/Cancel box through
 * the test Responder and loads only if OK comes back. The table cases check the first and last
 * entries, the first record's name and mode, and that the result passes the TV channel check.
 */
#include "DestFixture.h"

#include "cells/DestinationChecks.h"
#include "cells/TvPresets.h"
#include "cells/indDestination.h"
#include "markup/NameTables.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

using desttest::Loaded;

namespace {

struct TableCase {
    // Table number, its channel count, the first record's frequency, the first two name bytes and
    // mode, and the last record's frequency.
    int n;
    int channels;
    uint32_t first;
    char name0, name1;
    uint32_t mode;
    uint32_t last;
};

TEST(TvPresets, TablesReplaceTheTvChannels)
{
    const TableCase cases[] = {
        {17, 68, 59750000, ' ', '2', 1, 805750000}, // USA
        {10, 62, 95750000, ' ', '1', 1, 769750000}, // JAPAN
        {5, 58, 49250000, ' ', '2', 2, 861750000},  // FRANCE, AM sound
        {6, 60, 53750000, '1', 'A', 1, 860750000},  // INDONESIA
        {4, 6, 181750000, ' ', '4', 1, 221750000},  // FOT
    };
    for (const TableCase& c : cases) {
        cmcEeprom image;
        BuildNewDocumentImage(image, 8);
        // Record 69 lies past every table here, so it being unused afterwards shows the load
        // blanks the rest of the list.
        desttest::Put(image, 8, datCh::KindTv, 69, {100000000, 1}); // overwritten by the blank record
        LoadPresetTvTable(image, c.n, 8);

        datCh first = Loaded(image, 8, datCh::KindTv, 0);
        EXPECT_TRUE(first.InUse()) << c.n;
        EXPECT_EQ(first.Frequency, c.first) << c.n;
        EXPECT_EQ(first.Name[0], c.name0) << c.n;
        EXPECT_EQ(first.Name[1], c.name1) << c.n;
        EXPECT_EQ(first.Mode, c.mode) << c.n;
        EXPECT_EQ(Loaded(image, 8, datCh::KindTv, c.channels - 1).Frequency, c.last) << c.n;
        EXPECT_FALSE(Loaded(image, 8, datCh::KindTv, c.channels).InUse()) << c.n;
        EXPECT_FALSE(Loaded(image, 8, datCh::KindTv, 69).InUse()) << c.n;
        EXPECT_FALSE(ScanCheckCell(LookupLogic("CL_Check_TVCH"), image, indDestination(8)).error) << c.n;
    }
}

TEST(TvPresets, OnlyTheLastJapaneseChannelIsSkipped)
{
    cmcEeprom image;
    BuildNewDocumentImage(image, 0);
    LoadPresetTvTable(image, 10, 0);
    for (int i = 0; i < 61; ++i)
        EXPECT_EQ(Loaded(image, 0, datCh::KindTv, i).Skip, 0u) << i;
    // Table 10 holds 62 channels. Only the last, index 61, gets Skip set to 1.
    EXPECT_EQ(Loaded(image, 0, datCh::KindTv, 61).Skip, 1u);
}

TEST(TvPresets, AskFirstAndLoadOnlyOnOk)
{
    testsupport::ScopedTexts texts;
    testsupport::Responder responder;
    cmcEeprom image, before;
    BuildNewDocumentImage(image, 6);
    before.Assign(image);

    // The queued Cancel is the answer to the box that comes next. The image must stay identical to
    // its copy taken before the call.
    responder.Queue(platform::Answer::Cancel);
    EXPECT_FALSE(AskAndLoadPresetTvTable(image, 17, 6));
    EXPECT_TRUE(image.IsSame(before));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, "All TV CH will be replaced with 'USA' table.\nAre you Sure ?");
    EXPECT_EQ(responder.Boxes()[0].caption, GText("GI_Sys_AppTitle", 0));
    EXPECT_EQ(responder.Boxes()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(responder.Boxes()[0].buttons, platform::Buttons::OkCancel);
    // Cancel is the default button, so pressing Enter leaves the TV channels as they are.
    EXPECT_EQ(responder.Boxes()[0].defaultButton, platform::Answer::Cancel) << "Enter must not replace the table";

    responder.Queue(platform::Answer::Ok);
    EXPECT_TRUE(AskAndLoadPresetTvTable(image, 1, 6));
    EXPECT_NE(responder.Boxes()[1].text.find("'AUSTRALIA'"), std::string::npos);
    // Table 1 has 55 channels, so index 54 is the last in use and 55 is blank.
    EXPECT_EQ(Loaded(image, 6, datCh::KindTv, 54).Frequency, 819750000u);
    EXPECT_FALSE(Loaded(image, 6, datCh::KindTv, 55).InUse());
}

} // namespace
