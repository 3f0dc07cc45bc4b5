// The destination checks as the active cell shows them: field marks and the warning-check cells.
#include "DestFixture.h"

#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "markup/NameTables.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcFCache.h"
#include "base/cmcEvMan.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

using desttest::Channel;
using desttest::Put;

namespace {

// Installs an event manager, then builds a new document image for destination 1 with its bank
// index. indActiveCell reads the destination through a lambda that returns the fixture's state, so
// changing state between calls changes the next Show.
class ActiveCellMarks : public ::testing::Test {
protected:
    ActiveCellMarks()
    {
        SetEvMan(&events);
        BuildNewDocumentImage(image, 1);
        RebuildBankIndex(image);
        indActiveCell::Services services;
        services.ops = &ops;
        services.destination = [this] { return state; };
        services.cache = &cache;
        logic = std::make_unique<indActiveCell>(services);
    }
    // The event manager is a member, so it is uninstalled before it is destroyed.
    ~ActiveCellMarks() override { SetEvMan(nullptr); }

    struct Marks {
        bool warning = false;
        bool error = false;
    };
    // Builds a cell from the sheet's names; an empty category gives kNoCategory. It shows the cell
    // through the Display handler and reports which marks the cell id received.
    Marks Show(const char* category, const char* cellName, int32_t argument, const char* callText = "")
    {
        cmcCellObj cell;
        cell.category = category[0] ? LookupCategory(category) : cmcCellObj::kNoCategory;
        cell.logic = LookupLogic(cellName);
        cell.argument = argument;
        cell.logicText = callText;
        clsSheetCellId id;
        id.cell = &cell;
        logic->Dispatch(id, cmcCellHandler::Display);
        return {id.Has(clsSheetCellId::WarningMark), id.Has(clsSheetCellId::ErrorMark)};
    }

    testsupport::ScopedTexts texts;
    cmcEvMan events;
    cmcEeprom image;
    cmcStandaloneOps ops{image};
    cmcFCache cache{&texts.Store()};
    DestinationState state{1, false, false};
    std::unique_ptr<indActiveCell> logic;
};

TEST_F(ActiveCellMarks, FieldCellsCarryTheDestinationChecks)
{
    // Channel 150 at 60 MHz is in destination 1's restricted range, so its frequency cell warns.
    Put(image, 1, datCh::KindChannel, 150, {60000000, 2, 2, 6}); // restricted, AM with TSQL, 9k
    EXPECT_TRUE(Show("CT_Conv", "CL_Mch_Freq", 150).warning);
    EXPECT_TRUE(Show("CT_Conv", "CL_Mch_Decode", 150).error);
    EXPECT_TRUE(Show("CT_Conv", "CL_Mch_FMTS_Pitch", 150).error);
    EXPECT_FALSE(Show("CT_Conv", "CL_Mch_Dup", 150).error);

    // Turning on the Rx expansion, or changing to destination 16, lifts the frequency warning.
    state.rxExpansion = true;
    EXPECT_FALSE(Show("CT_Conv", "CL_Mch_Freq", 150).warning);
    state = DestinationState{16, false, false};
    EXPECT_FALSE(Show("CT_Conv", "CL_Mch_Freq", 150).warning);
}

TEST_F(ActiveCellMarks, CheckCellsScanTheirRanges)
{
    Put(image, 1, datCh::KindChannel, 150, {60000000});
    Put(image, 1, datCh::KindChannel, 1020, {500000000, 4}); // USB at 500 MHz
    // Channel 150 falls in rows 100 to 199, so the check for that hundred warns.
    Marks hundred = Show("", "CL_Check_MemoryCH1", 0, "[St_ColCut]GI_Sheet_MemoryCH,0,100");
    EXPECT_TRUE(hundred.warning);
    EXPECT_FALSE(hundred.error);
    // USB at 500 MHz on channel 1020 is a mode error, so the scan-edge check shows an error.
    Marks edges = Show("", "CL_Check_MemoryCHS", 0, "[St_ColCut]GI_Sheet_ScanEdge,1");
    EXPECT_TRUE(edges.error);
    // Rows 0 to 99 hold no channel, so the check for that hundred shows no mark.
    Marks first = Show("", "CL_Check_MemoryCH0", 0, "[St_ColCut]GI_Sheet_MemoryCH,0,0");
    EXPECT_FALSE(first.warning || first.error);
}

} // namespace
