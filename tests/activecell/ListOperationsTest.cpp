// The row commands of the channel lists through the cell logic, on small documents: what moves,
// what is asked, what the bank link index says afterwards.
#include "Fixture.h"

#include "tests/support/Responder.h"
#include "tests/support/Texts.h"
#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcFCache.h"
#include "base/cmcEvMan.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace logic;
using platform::Answer;

namespace {

class ListOperations : public testing::Test {
protected:
    ListOperations()
    {
        SetEvMan(&events_);
        activecelltest::MakeEmptyDocument(image_);
        activecelltest::MakeEmptyDocument(defaults_);
        indActiveCell::Services services;
        services.ops = &ops_;
        services.destination = [] { return DestinationState{1, false, false}; };
        services.cache = &cache_;
        logic_ = std::make_unique<indActiveCell>(services);
    }
    ~ListOperations() override { SetEvMan(nullptr); }

    // A channel of a kind in use at this frequency, with a bank slot when given.
    void put(int kind, int index, uint32_t hz, int bank = -1, int slot = 0)
    {
        datCh r(image_, 1);
        r.Clear();
        r.SetInUse(true);
        r.Frequency = hz;
        r.Skip = 1;
        if (bank >= 0) {
            r.Bank = uint32_t(bank);
            r.Slot = uint32_t(slot);
        }
        r.Store(kind, index);
        RebuildBankIndex(image_);
    }
    datCh get(int kind, int index)
    {
        datCh r(image_, 1);
        r.Load(kind, index);
        return r;
    }
    uint32_t hz(int kind, int index)
    {
        datCh r = get(kind, index);
        return r.InUse() ? r.Frequency : 0;
    }
    // A popup command on a row (and the other selected rows).
    clsSheetCellId command(int32_t category, int32_t argument, int32_t item, std::vector<int32_t> rows = {},
                           const std::string& parameters = {})
    {
        cmcCellObj cell;
        cell.category = category;
        cell.logic = CL_Mch_Freq;
        cell.argument = argument;
        clsSheetCellId id;
        id.cell = &cell;
        id.parameterText = parameters;
        id.menuValue = item;
        id.selectedArguments = std::move(rows);
        id.redraw = [this](const clsSheetCellId&, int32_t mask) { masks_.push_back(mask); };
        logic_->Dispatch(id, cmcCellHandler::Activation);
        id.cell = nullptr;
        return id;
    }
    // The bank link index entry of (bank, slot): the channel, or -1.
    int slotChannel(int bank, int slot)
    {
        uint16_t entry = BankIndexEntry(image_, bank, slot);
        return entry < imagemap::kChannelCount ? int(entry) : -1;
    }

    testsupport::ScopedTexts texts_;
    testsupport::Responder responder_;
    cmcEvMan events_;
    cmcEeprom image_;
    cmcEeprom defaults_;
    indBankIndex bankIndex_{image_, events_};
    cmcStandaloneOps ops_{image_, &defaults_};
    cmcFCache cache_{&texts_.Store()};
    std::unique_ptr<indActiveCell> logic_;
    std::vector<int32_t> masks_;
};

TEST_F(ListOperations, DeleteAndInsertStayInsideTheirBlockAndAskAboutRowsInUse)
{
    put(datCh::KindChannel, 98, 145000000);
    put(datCh::KindChannel, 99, 146000000);
    put(datCh::KindChannel, 100, 147000000);

    // Delete on row 99 only clears it; row 100 belongs to the next hundred.
    command(CT_Conv, 99, CL_PMenu_Delete);
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(responder_.Boxes()[0].text, "Delete. Are you sure?");
    EXPECT_EQ(responder_.Boxes()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(responder_.Boxes()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(hz(datCh::KindChannel, 98), 145000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 99), 0u);
    EXPECT_EQ(hz(datCh::KindChannel, 100), 147000000u);

    // Deleting an empty row asks nothing and pulls the rows below up.
    command(CT_Conv, 50, CL_PMenu_Delete);
    EXPECT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(hz(datCh::KindChannel, 97), 145000000u);

    // Insert with the last row of the block in use asks; Cancel changes nothing.
    put(datCh::KindChannel, 99, 146000000);
    const std::vector<uint8_t> before(image_.Data(), image_.Data() + image_.GetSize());
    responder_.Queue(Answer::Cancel);
    command(CT_Conv, 0, CL_PMenu_Insert);
    ASSERT_EQ(responder_.Boxes().size(), 2u);
    EXPECT_EQ(responder_.Boxes()[1].text, "CH overflow.\nThe channel contents at the bottom line in this sheet will be "
                                          "deleted.\nAre you sure?");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image_.Data()));
    command(CT_Conv, 0, CL_PMenu_Insert);
    EXPECT_EQ(hz(datCh::KindChannel, 98), 145000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 99), 0u);
    EXPECT_EQ(hz(datCh::KindChannel, 100), 147000000u);
}

TEST_F(ListOperations, UpAndDownStopAtTheBlockAndTheCursorFollows)
{
    put(datCh::KindChannel, 200, 145000000);
    put(datCh::KindChannel, 299, 146000000);
    command(CT_Conv, 200, CL_PMenu_CarryUp);
    command(CT_Conv, 299, CL_PMenu_CarryDown);
    EXPECT_EQ(hz(datCh::KindChannel, 199), 0u);
    EXPECT_EQ(hz(datCh::KindChannel, 200), 145000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 300), 0u);

    clsSheetCellId moved = command(CT_Conv, 200, CL_PMenu_CarryDown);
    EXPECT_EQ(hz(datCh::KindChannel, 201), 145000000u);
    EXPECT_EQ(moved.reselect, 1);
    EXPECT_EQ(moved.reselectArgument, 201);
    EXPECT_EQ(moved.reselectLogic, CL_Mch_Freq);
    EXPECT_TRUE(masks_.back() & indActiveCell::ChangeSwapped);
}

TEST_F(ListOperations, TvPresetAndCrossedPaste)
{
    // Insert on a TV sheet whose channel 69 is blank asks nothing and drops that row.
    put(datCh::KindTv, 0, 55250000);
    put(datCh::KindTv, 68, 801250000);
    command(CT_TvCh, 0, CL_PMenu_Insert);
    EXPECT_TRUE(responder_.Boxes().empty());
    EXPECT_EQ(hz(datCh::KindTv, 0), 0u);
    EXPECT_EQ(hz(datCh::KindTv, 1), 55250000u);
    EXPECT_EQ(hz(datCh::KindTv, 69), 801250000u);

    // A preset row copied into memory channel 5 arrives with skip OFF and no bank.
    put(datCh::KindPreset, 3, 7200000);
    put(datCh::KindChannel, 5, 145000000, 2, 7);
    command(CT_PreSetCh, 3, CL_PMenu_Copy);
    command(CT_Conv, 5, CL_PMenu_Paste);
    datCh pasted = get(datCh::KindChannel, 5);
    EXPECT_EQ(pasted.Frequency, 7200000u);
    EXPECT_EQ(pasted.Skip, 0u);
    EXPECT_EQ(pasted.Bank, datCh::kNoBank);
    EXPECT_EQ(slotChannel(2, 7), -1);

    // A memory channel pasted into another memory row keeps its bank slot: both claim it.
    put(datCh::KindChannel, 10, 433000000, 4, 1);
    command(CT_Conv, 10, CL_PMenu_Copy);
    command(CT_Conv, 11, CL_PMenu_Paste);
    EXPECT_EQ(BankIndexEntry(image_, 4, 1), bankindex::kConflict);

    // A paste over many rows takes them all.
    command(CT_Conv, 20, CL_PMenu_Paste, {20, 21, 22});
    for (int row : {20, 21, 22})
        EXPECT_EQ(hz(datCh::KindChannel, row), 433000000u);
    // Nothing of another kind goes into TV rows.
    command(CT_TvCh, 1, CL_PMenu_Paste);
    EXPECT_EQ(hz(datCh::KindTv, 1), 55250000u);
}

TEST_F(ListOperations, BankRowsRenumberTheirChannels)
{
    // Bank C (sheet parameter 5) with slots 10..99 all used by channels 110..199.
    const std::string bankC = "5";
    for (int slot = 10; slot <= 99; ++slot)
        put(datCh::KindChannel, 100 + slot, 118000000 + uint32_t(slot) * 25000, 2, slot);
    command(CT_BankCh, 10, CL_PMenu_Delete, {}, bankC);
    EXPECT_EQ(responder_.Boxes().size(), 1u);
    for (int slot = 10; slot <= 98; ++slot)
        EXPECT_EQ(slotChannel(2, slot), 100 + slot + 1) << slot;
    EXPECT_EQ(slotChannel(2, 99), -1);
    EXPECT_FALSE(get(datCh::KindChannel, 110).InUse());

    // Clear empties the channel linked there.
    command(CT_BankCh, 10, CL_PMenu_Clear, {}, bankC);
    EXPECT_FALSE(get(datCh::KindChannel, 111).InUse());
    EXPECT_EQ(slotChannel(2, 10), -1);

    // Insert at slot 10 shifts 10..98 down; slot 99 is free, so nothing is asked.
    put(datCh::KindChannel, 500, 145000000, 2, 10);
    command(CT_BankCh, 10, CL_PMenu_Insert, {}, bankC);
    EXPECT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(slotChannel(2, 10), -1);
    EXPECT_EQ(slotChannel(2, 11), 500);
    EXPECT_EQ(slotChannel(2, 99), 199);

    // Up exchanges slot numbers; slot 0 cannot go up.
    command(CT_BankCh, 11, CL_PMenu_CarryUp, {}, bankC);
    EXPECT_EQ(slotChannel(2, 10), 500);
    EXPECT_EQ(slotChannel(2, 11), -1);
    command(CT_BankCh, 0, CL_PMenu_CarryUp, {}, bankC);
    EXPECT_EQ(get(datCh::KindChannel, 500).Slot, 10u);
}

TEST_F(ListOperations, AMultiRowSelectionIsOneCommandWithOneQuestion)
{
    for (int row = 0; row < 6; ++row)
        put(datCh::KindChannel, row, 145000000 + uint32_t(row) * 1000000);
    command(CT_Conv, 2, CL_PMenu_Delete, {1, 2, 3});
    EXPECT_EQ(responder_.Boxes().size(), 1u);
    const uint32_t afterDelete[] = {145000000, 149000000, 150000000, 0};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(hz(datCh::KindChannel, row), afterDelete[row]) << row;

    // Two rows inserted above the selection push the rest down together.
    command(CT_Conv, 1, CL_PMenu_Insert, {1, 2});
    const uint32_t afterInsert[] = {145000000, 0, 0, 149000000, 150000000};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(hz(datCh::KindChannel, row), afterInsert[row]) << row;

    // A block of rows moves up as one; at the top of the hundred it stays.
    clsSheetCellId moved = command(CT_Conv, 3, CL_PMenu_CarryUp, {3, 4});
    EXPECT_EQ(hz(datCh::KindChannel, 2), 149000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 3), 150000000u);
    EXPECT_EQ(moved.reselectArgument, 2);
    command(CT_Conv, 0, CL_PMenu_CarryUp, {0, 1});
    EXPECT_EQ(hz(datCh::KindChannel, 0), 145000000u);
}

TEST_F(ListOperations, SortingOrdersTheBlockOrTheSelectionWithTiesInPlaceAndEmptyRowsLast)
{
    auto name = [&](int kind, int index, const char* text) {
        datCh r = get(kind, index);
        r.Name.fill(' ');
        std::memcpy(r.Name.data(), text, std::strlen(text));
        r.Store(kind, index);
    };
    auto nameOf = [&](int kind, int index) {
        datCh r = get(kind, index);
        std::string text(reinterpret_cast<const char*>(r.Name.data()), imagemap::kNameLength);
        return r.InUse() ? text.substr(0, text.find_last_not_of(' ') + 1) : std::string("(empty)");
    };
    // Rows 100..105 of the second hundred with a gap at 101; two channels share 145 MHz; 102 and
    // 104 sit in bank A slots 7 and 8.
    put(datCh::KindChannel, 100, 433000000);
    put(datCh::KindChannel, 102, 145000000, 0, 7);
    put(datCh::KindChannel, 103, 118100000);
    put(datCh::KindChannel, 104, 145000000, 0, 8);
    put(datCh::KindChannel, 105, 7200000);
    put(datCh::KindChannel, 199, 50000000);
    name(datCh::KindChannel, 100, "rpt");
    name(datCh::KindChannel, 102, "FIRST");
    name(datCh::KindChannel, 103, "TOWER");
    name(datCh::KindChannel, 104, "SECOND");

    command(CT_Conv, 103, CL_PMenu_SortFrequency);
    const uint32_t byFrequency[] = {7200000, 50000000, 118100000, 145000000, 145000000, 433000000, 0};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(hz(datCh::KindChannel, 100 + row), byFrequency[row]) << row;
    EXPECT_EQ(hz(datCh::KindChannel, 199), 0u);
    EXPECT_EQ(hz(datCh::KindChannel, 99), 0u) << "the block of the row, nothing beyond it";
    // The tie keeps its order, and each channel took its bank slot along.
    EXPECT_EQ(nameOf(datCh::KindChannel, 103), "FIRST");
    EXPECT_EQ(nameOf(datCh::KindChannel, 104), "SECOND");
    EXPECT_EQ(slotChannel(0, 7), 103);
    EXPECT_EQ(slotChannel(0, 8), 104);
    EXPECT_TRUE(masks_.back() & indActiveCell::ChangeAll);

    // By name, a..z as A..Z; the channels without a name after the named ones, empty rows last.
    command(CT_Conv, 150, CL_PMenu_SortName);
    const char* byName[] = {"FIRST", "rpt", "SECOND", "TOWER", "", "", "(empty)"};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(nameOf(datCh::KindChannel, 100 + row), byName[row]) << row;
    EXPECT_EQ(hz(datCh::KindChannel, 104), 7200000u) << "the unnamed ones keep their order";
    EXPECT_EQ(hz(datCh::KindChannel, 105), 50000000u);
    EXPECT_EQ(slotChannel(0, 7), 100);
    EXPECT_EQ(slotChannel(0, 8), 102);

    // Selected rows sort among themselves; the others stay where they are.
    command(CT_Conv, 101, CL_PMenu_SortFrequency, {101, 102, 103});
    EXPECT_EQ(nameOf(datCh::KindChannel, 100), "FIRST");
    EXPECT_EQ(hz(datCh::KindChannel, 101), 118100000u);
    EXPECT_EQ(hz(datCh::KindChannel, 102), 145000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 103), 433000000u);
    EXPECT_EQ(hz(datCh::KindChannel, 104), 7200000u);

    // TV and preset lists sort the same way; scan edges and bank rows offer no sorting.
    put(datCh::KindTv, 0, 500000000);
    put(datCh::KindTv, 3, 100000000);
    command(CT_TvCh, 0, CL_PMenu_SortFrequency);
    EXPECT_EQ(hz(datCh::KindTv, 0), 100000000u);
    EXPECT_EQ(hz(datCh::KindTv, 1), 500000000u);
    EXPECT_EQ(hz(datCh::KindTv, 3), 0u);
    auto enabled = [&](int32_t category, int32_t argument, int32_t item) {
        cmcCellObj owner;
        owner.category = category;
        owner.logic = CL_Mch_Freq;
        owner.argument = argument;
        clsSheetCellId caller;
        caller.cell = &owner;
        cmcCellObj popup;
        popup.category = CT_PopupMenu;
        popup.logic = item;
        clsSheetCellId id;
        id.cell = &popup;
        id.caller = &caller;
        logic_->Dispatch(id, cmcCellHandler::Display);
        return !popup.Flag(2);
    };
    EXPECT_TRUE(enabled(CT_Conv, 5, CL_PMenu_SortName));
    EXPECT_TRUE(enabled(CT_PreSetCh, 5, CL_PMenu_SortFrequency));
    EXPECT_FALSE(enabled(CT_Conv, 1005, CL_PMenu_SortFrequency));
    EXPECT_FALSE(enabled(CT_BankCh, 5, CL_PMenu_SortName));
}

} // namespace
