/*
 * Exercises the destination checks without any sheet. FieldMarks judges one loaded channel record
 * for one field cell, ScanCheckCell judges a warning-check cell over the rows it covers, and
 * CountCheckMarks sums the marks before a write. Each case first rebuilds a fresh image for its
 * destination with Fresh and stores its channel with Put, so cases never see each other's records.
 * Records are reloaded from the image, so the marks come from the stored bytes.
 */
#include "DestFixture.h"

#include "cells/DestinationChecks.h"
#include "cells/ImageMap.h"
#include "cells/indDestination.h"
#include "markup/NameTables.h"

#include <gtest/gtest.h>

#include <string>

using desttest::Channel;
using desttest::Loaded;
using desttest::Put;

namespace {

// Record codes for mode, tone mode and step. The Channel defaults from DestFixture (FM, no tone,
// steps 3 and 2) fill the fields a case leaves out.
constexpr uint32_t FM = 0, WFM = 1, AM = 2, USB = 4, AUTO = 6;
constexpr uint32_t TSQL = 2, VSC = 7;
constexpr uint32_t k9 = 6, k8_33 = 5;

class Checks : public ::testing::Test {
protected:
    // Replaces the whole image, dropping every record an earlier case stored.
    void Fresh(int destination) { BuildNewDocumentImage(image, destination); }
    CheckMarks Scan(const char* check, const indDestination& destination)
    {
        return ScanCheckCell(LookupLogic(check), image, destination);
    }
    cmcEeprom image;
};

struct FieldCase {
    const char* what;
    int destination;
    Channel channel;
    const char* cell;
    bool warning;
    bool error;
};

TEST_F(Checks, FieldMarksOfOneChannel)
{
    const FieldCase cases[] = {
        {"free frequency", 1, {145000000}, "CL_Mch_Freq", false, false},
        {"free frequency", 1, {100000000}, "CL_Mch_Freq", false, false},
        {"restricted frequency", 1, {60000000}, "CL_Mch_Freq", true, false},
        {"no frequency yet", 8, {3305000000u}, "CL_Mch_Freq", true, true},
        {"9k at 1 MHz", 8, {1000000, AM, 0, k9}, "CL_Mch_FMTS_Pitch", false, false},
        {"9k at 10 MHz", 8, {10000000, AM, 0, k9}, "CL_Mch_FMTS_Pitch", false, true},
        {"9k SSB step at 10 MHz", 8, {10000000, AM, 0, 3, k9}, "CL_Mch_SSBTS_Pitch", false, true},
        {"8.33k in the air band", 1, {120000000, AM, 0, k8_33}, "CL_Mch_FMTS_Pitch", false, false},
        {"8.33k at 145 MHz", 1, {145000000, FM, 0, k8_33}, "CL_Mch_FMTS_Pitch", false, true},
        {"WFM at 1 MHz", 8, {1000000, WFM}, "CL_Mch_Mode", false, true},
        {"WFM at 100 MHz", 8, {100000000, WFM}, "CL_Mch_Mode", false, false},
        {"USB at 500 MHz", 8, {500000000, USB}, "CL_Mch_Mode", false, true},
        {"USB at 400 MHz", 8, {400000000, USB}, "CL_Mch_Mode", false, false},
        {"FM with TSQL", 8, {145000000, FM, TSQL}, "CL_Mch_Decode", false, false},
        {"AM with TSQL", 8, {120000000, AM, TSQL}, "CL_Mch_Decode", false, true},
        {"AM with VSC", 8, {120000000, AM, VSC}, "CL_Mch_Decode", false, false},
        {"Auto (AM there) with TSQL", 0, {120000000, AUTO, TSQL}, "CL_Mch_Decode", false, true},
        {"Auto (FM there) with TSQL", 0, {145000000, AUTO, TSQL}, "CL_Mch_Decode", false, false},
        {"mode error shows on the mode cell only", 8, {1000000, WFM}, "CL_Mch_Freq", false, false},
    };
    for (const FieldCase& c : cases) {
        Fresh(c.destination);
        Put(image, c.destination, datCh::KindChannel, 100, c.channel);
        // The record is read back from the image, so the fields are checked as stored and not as
        // the test set them.
        datCh record = Loaded(image, c.destination, datCh::KindChannel, 100);
        CheckMarks marks = FieldMarks(LookupLogic(c.cell), record, indDestination(c.destination));
        EXPECT_EQ(marks.warning, c.warning) << c.what;
        EXPECT_EQ(marks.error, c.error) << c.what;
    }
}

TEST_F(Checks, ABlankChannelCarriesNoMark)
{
    Fresh(1);
    Put(image, 1, datCh::KindChannel, 100, {60000000, AM, TSQL, k9});
    datCh record = Loaded(image, 1, datCh::KindChannel, 100);
    // Only the loaded copy is marked unused. Its restricted frequency, AM with TSQL and 9k step
    // would otherwise give marks.
    record.SetInUse(false);
    for (const char* cell : {"CL_Mch_Freq", "CL_Mch_FMTS_Pitch", "CL_Mch_Decode"}) {
        CheckMarks marks = FieldMarks(LookupLogic(cell), record, indDestination(1));
        EXPECT_FALSE(marks.warning || marks.error) << cell;
    }
}

TEST_F(Checks, TwoChannelsInOneBankSlotAreBothErrors)
{
    Fresh(8);
    // Channels 10 and 420 both sit in bank 2, slot 0, so each one's bank group and bank number
    // cells show errors.
    Put(image, 8, datCh::KindChannel, 10, {145000000, FM, 0, 3, 2, 0, 0});
    Put(image, 8, datCh::KindChannel, 420, {146000000, FM, 0, 3, 2, 0, 0});
    indDestination destination(8);
    for (int channel : {10, 420}) {
        datCh record = Loaded(image, 8, datCh::KindChannel, channel);
        EXPECT_TRUE(FieldMarks(LookupLogic("CL_Mch_Bank_Group"), record, destination).error) << channel;
        EXPECT_TRUE(FieldMarks(LookupLogic("CL_Mch_Bank_ChNo"), record, destination).error) << channel;
    }
    EXPECT_TRUE(Scan("CL_Check_BankCHA", destination).error);
    EXPECT_TRUE(Scan("CL_Check_MemoryCH0", destination).error);
    EXPECT_TRUE(Scan("CL_Check_MemoryCH4", destination).error);
    EXPECT_FALSE(Scan("CL_Check_BankCHB", destination).error);
    // Three check cells carry the clash: the bank check and the memory checks for the hundreds
    // holding channels 10 and 420. The count is per check cell, not per record.
    EXPECT_EQ(CountCheckMarks(image, destination).errors, 3);
}

struct ScanCase {
    const char* what;
    int destination;
    int kind;
    int index;
    Channel channel;
    const char* check;
    bool warning;
    bool error;
};

TEST_F(Checks, EachCheckCellScansItsRows)
{
    const ScanCase cases[] = {
        {"restricted memory channel",
         1,
         datCh::KindChannel,
         150,
         {60000000},
         "CL_Check_MemoryCH1",
         true,
         false},
        {"... not in another hundred",
         1,
         datCh::KindChannel,
         150,
         {60000000},
         "CL_Check_MemoryCH0",
         false,
         false},
        {"scan edge with a tone on AM",
         8,
         datCh::KindChannel,
         1020,
         {120000000, AM, TSQL},
         "CL_Check_MemoryCHS",
         false,
         true},
        {"TV channel in a Japanese restricted range",
         0,
         datCh::KindTv,
         3,
         {254000000, WFM},
         "CL_Check_TVCH",
         false,
         false},
        {"TV channel WFM at 1 MHz", 8, datCh::KindTv, 3, {1000000, WFM}, "CL_Check_TVCH", false, true},
        {"TV channel FCC-blocked", 6, datCh::KindTv, 3, {830000000, WFM}, "CL_Check_TVCH", true, false},
        {"preset USB at 500 MHz",
         8,
         datCh::KindPreset,
         2,
         {500000000, USB},
         "CL_Check_PreSetCH",
         false,
         true},
        {"preset restricted", 1, datCh::KindPreset, 9, {60000000}, "CL_Check_PreSetCH", true, false},
        {"linked channel restricted",
         1,
         datCh::KindChannel,
         30,
         {60000000, FM, 0, 3, 2, 2, 5},
         "CL_Check_BankCHC",
         true,
         false},
    };
    for (const ScanCase& c : cases) {
        Fresh(c.destination);
        Put(image, c.destination, c.kind, c.index, c.channel);
        // The FCC inhibit is on only for destination 6, which turns the 830 MHz TV channel case
        // into a warning.
        indDestination destination(c.destination, false, c.destination == 6);
        CheckMarks marks = Scan(c.check, destination);
        EXPECT_EQ(marks.warning, c.warning) << c.what;
        EXPECT_EQ(marks.error, c.error) << c.what;
    }
}

TEST_F(Checks, AutoWriteRowsCheckOnlyTheSteps)
{
    Fresh(8);
    indDestination destination(8);
    // 1 MHz WFM with TSQL would be mode and tone errors on a channel, but an auto-write row only
    // checks its steps.
    Put(image, 8, datCh::KindAutoWrite, 7, {1000000, WFM, TSQL}); // mode and tone errors do not count here
    // Order position 199 pointing at record 7 makes a row show that record.
    image.SetByte(imagemap::kAutoWriteOrder + 199, 7);
    EXPECT_FALSE(Scan("CL_Check_AmwCH", destination).error);

    Put(image, 8, datCh::KindAutoWrite, 7, {10000000, AM, 0, k9});
    // The same record with a 9k step at 10 MHz now gives a step error.
    EXPECT_TRUE(Scan("CL_Check_AmwCH", destination).error);

    // A record no row of the sheet shows cannot be found by the user, so it is not counted.
    image.SetByte(imagemap::kAutoWriteOrder + 199, 0xFF);
    image.SetByte(imagemap::kAutoWriteOrder + 10, 7);
    EXPECT_FALSE(Scan("CL_Check_AmwCH", destination).error);
}

TEST_F(Checks, PreWriteCountsAnEntryWithBothMarksAsAnError)
{
    Fresh(1);
    indDestination destination(1);
    EXPECT_EQ(CountCheckMarks(image, destination).errors, 0);
    EXPECT_EQ(CountCheckMarks(image, destination).warnings, 0);

    Put(image, 1, datCh::KindChannel, 5, {60000000});
    Put(image, 1, datCh::KindChannel, 250, {60000000});
    // Channels 250 (a warning) and 260 (an error) are both in hundred 2, and that hundred counts
    // once, as an error. Channel 5 gives the only warning. The result is 1 error and 1 warning.
    Put(image, 1, datCh::KindChannel, 260, {500000000, USB});
    CheckCounts counts = CountCheckMarks(image, destination);
    EXPECT_EQ(counts.errors, 1);   // 200..299
    EXPECT_EQ(counts.warnings, 1); // 0..99
    // There are 40 check cells in all.
    EXPECT_EQ(CheckCellLogics().size(), 40u);
}

} // namespace
