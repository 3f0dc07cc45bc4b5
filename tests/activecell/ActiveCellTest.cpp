// The active cell over a small document: what each binding shows, the blank-row rule and its
// forwarding, row commands, menu state, option marking and the painting rules.
#include "Fixture.h"

#include "tests/support/Responder.h"
#include "tests/support/Texts.h"
#include "cells/HeadlessSheet.h"
#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"
#include "markup/NameTables.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcFCache.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"

#include <gtest/gtest.h>

using namespace logic;

namespace {

constexpr int32_t KeyEnter() { return indActiveCell::KeyEnter; }

// What one Dispatch left behind: the output text, both marks, the text colour, the handler result,
// and the id itself for its reselect and colourCode fields.
struct Shown {
    std::string text;
    bool warning = false;
    bool error = false;
    uint32_t colour = 0;
    int result = 0;
    clsSheetCellId id;
};

class ActiveCell : public testing::Test {
protected:
    ActiveCell()
    {
        // Installs events_ as the event manager for the test's lifetime; the destructor removes it
        // again so nothing keeps pointing at the destroyed member.
        SetEvMan(&events_);
        // The varied document supplies the channels the case tables expect, such as channel 0 on
        // 145 MHz and an empty channel 10.
        activecelltest::MakeVariedDocument(image_);
        indActiveCell::Services services;
        services.ops = &ops_;
        // Reads state_ through this at each call, so a test that changes state_ changes what later
        // calls see.
        services.destination = [this] { return state_; };
        services.cache = &cache_;
        // Only track 0 has a name: whatever a test puts in trackName_.
        services.trackName = [this](int track) { return track == 0 ? trackName_ : std::string(); };
        logic_ = std::make_unique<indActiveCell>(services);
    }
    ~ActiveCell() override { SetEvMan(nullptr); }

    // One call on a cell with this binding; key 0 and no menu value is a display request.
    Shown call(int32_t category, int32_t logicId, int32_t argument, const std::string& parameters = {},
               int32_t key = 0, int32_t menuValue = 0, uint8_t flags = 0, cmcCanvas* canvas = nullptr,
               const clsSheetCellId* caller = nullptr, int mode = cmcCellHandler::Display)
    {
        // Each call starts from a fresh cell whose text is "markup", so a test can tell whether
        // the handler replaced it.
        cell_ = cmcCellObj{};
        cell_.category = category;
        cell_.logic = logicId;
        cell_.argument = argument;
        cell_.text = "markup";
        Shown shown;
        clsSheetCellId& id = shown.id;
        id.cell = &cell_;
        id.parameterText = parameters;
        id.command = key;
        id.menuValue = menuValue;
        id.flags = flags;
        id.canvas = canvas;
        id.caller = caller;
        // A 100 by 20 rectangle at (10,20); the painting test derives its expected fills from it.
        id.cellRect = cmcRect{10, 20, 110, 40};
        // Starts at kTextColour, so a colour test can see whether the handler changed it.
        id.textColour = kTextColour;
        // Records each redraw mask the handler reports, in order.
        id.redraw = [this](const clsSheetCellId&, int32_t mask) { redraws_.push_back(mask); };
        shown.result = logic_->Dispatch(id, mode);
        shown.text = id.outputText;
        shown.warning = id.Has(clsSheetCellId::WarningMark);
        shown.error = id.Has(clsSheetCellId::ErrorMark);
        shown.colour = id.textColour;
        // The returned id no longer points at cell_, which the next call reuses.
        id.cell = nullptr;
        return shown;
    }

    static constexpr uint32_t kTextColour = 0x80000008;

    // Declaration order matters: texts_ precedes cache_, which reads its store, and image_
    // precedes ops_, which works on it.
    testsupport::ScopedTexts texts_;
    cmcEvMan events_;
    cmcEeprom image_;
    cmcStandaloneOps ops_{image_};
    cmcFCache cache_{&texts_.Store()};
    // Destination 1 with both flags off, unless a test changes it.
    DestinationState state_{1, false, false};
    std::string trackName_;
    std::vector<int32_t> redraws_;
    std::unique_ptr<indActiveCell> logic_;
    cmcCellObj cell_;
};

TEST(LogicIds, FollowTheMarkupNameList)
{
    // Samples spread over the list; each id must map back to its own markup name.
    const std::pair<int32_t, const char*> samples[] = {
        {CL_FlexMarking, "CL_FlexMarking"},      {CL_Help_Contents, "CL_Help_Contents"},
        {CallSheet, "CallSheet"},                {CL_Check_PreSetCH, "CL_Check_PreSetCH"},
        {CL_PMenu_Insert, "CL_PMenu_Insert"},    {CL_Misc_QuarterPillarSpecial, "CL_Misc_QuarterPillarSpecial"},
        {CL_Bank_Name, "CL_Bank_Name"},          {CL_Mch_Scan_Skip, "CL_Mch_Scan_Skip"},
        {CL_Recording_Time, "CL_Recording_Time"}, {CL_Common_Attenuator, "CL_Common_Attenuator"},
    };
    for (auto [id, name] : samples)
        EXPECT_EQ(LogicName(id), name);
}

TEST_F(ActiveCell, ChannelFieldsShowTheirValues)
{
    struct Case {
        int32_t category, logic, argument;
        const char* parameters;
        const char* text;
    };
    // Expected text for each category, logic and argument in the varied document; an empty text
    // means the cell writes nothing.
    const Case cases[] = {
        {CT_Conv, CL_Mch_Freq, 0, "", "145.000000"},
        {CT_Conv, CL_Mch_Dup, 0, "", ""}, // simplex has no label
        {CT_Conv, CL_Mch_Dup, 2, "", "-DUP"},
        {CT_Conv, CL_Mch_Offset_Freq, 2, "", "  5.000000"},
        {CT_Conv, CL_Mch_FMTS_Pitch, 1, "", "12.5k"},
        {CT_Conv, CL_Mch_SSBTS_Pitch, 1, "", "1k"},
        {CT_Conv, CL_Mch_Decode, 2, "", "TSQL"},
        {CT_Conv, CL_Mch_TSQL_Freq, 2, "", "88.5"},
        {CT_Conv, CL_Mch_DTCS, 3, "", "023"},
        {CT_Conv, CL_Mch_DTCS_Polarity, 3, "", "Reverse"},
        {CT_Conv, CL_Mch_Air_Freq, 0, "", "300"},
        {CT_Conv, CL_Mch_Mode, 8, "", "LSB"},
        {CT_Conv, CL_Mch_Scan_Skip, 4, "", "Skip"},
        {CT_Conv, CL_Mch_Scan_Skip, 6, "", "PSkip"},
        {CT_Conv, CL_Mch_Bank_Group, 8, "", "B"},
        {CT_Conv, CL_Mch_Bank_Group, 0, "", "-"},
        {CT_Conv, CL_Mch_Bank_ChNo, 8, "", "12"},
        {CT_Conv, CL_Mch_Name, 0, "", ""}, // painted, not written
        {CT_Conv, CL_Mch_Freq, 1000, "", "108.000000"},
        {CT_Conv, CL_Misc_ChNo_0Base, 57, "", "57"},
        {CT_TvCh, CL_Mch_Freq, 0, "", " 95.750000"},
        {CT_TvCh, CL_Mch_Name, 0, "", "1A"},
        {CT_TvCh, CL_Mch_Mode, 0, "", "WFM"},
        {CT_TvCh, CL_Mch_Scan_Skip, 0, "", "OFF"},
        {CT_PreSetCh, CL_Mch_Freq, 0, "", "  7.200000"},
        {CT_PreSetCh, CL_Mch_Mode, 0, "", "AM"},
        // Auto-write rows count from the first written entry of the order list.
        {CT_AmwCh, CL_Mch_Freq, 0, "", "154.570000"},
        {CT_AmwCh, CL_Mch_FMTS_Pitch, 1, "", "12.5k"},
        {CT_AmwCh, CL_Mch_Freq, 2, "", ""},
        // Bank rows go through the link index: bank B is tree item 4.
        {CT_BankCh, CL_Mch_Select_ChNo, 12, "4", "8"},
        {CT_BankCh, CL_Mch_Freq, 12, "4", "  7.050000"},
        {CT_BankCh, CL_Mch_Select_ChNo, 13, "4", ""},
        {CT_BankCh, CL_Mch_Freq, 13, "4", ""},
    };
    // Each failure names the logic, argument and category of its case.
    for (const Case& c : cases)
        EXPECT_EQ(call(c.category, c.logic, c.argument, c.parameters).text, c.text)
            << LogicName(c.logic) << " " << c.argument << " of category " << c.category;
}

TEST_F(ActiveCell, EmptyRowsShowNothingButTheirNumber)
{
    // Row 10 is empty: its fields show nothing and carry no mark.
    for (int32_t logicId : {CL_Mch_Freq, CL_Mch_Dup, CL_Mch_Mode, CL_Mch_Scan_Skip, CL_Mch_Bank_ChNo}) {
        Shown shown = call(CT_Conv, logicId, 10);
        EXPECT_EQ(shown.text, "") << LogicName(logicId);
        EXPECT_FALSE(shown.error || shown.warning) << LogicName(logicId);
    }
    // The row number cell still shows its number on an empty row.
    EXPECT_EQ(call(CT_Conv, CL_Misc_ChNo_0Base, 10).text, "10");

    // In use without a frequency: the frequency cell alone carries the error.
    Shown frequency = call(CT_Conv, CL_Mch_Freq, 5);
    EXPECT_EQ(frequency.text, "");
    EXPECT_TRUE(frequency.error);
    EXPECT_FALSE(call(CT_Conv, CL_Mch_Dup, 5).error);
}

TEST_F(ActiveCell, KeysOnEmptyRowsGoToTheCellThatStartsTheRow)
{
    // Channel 5 (no frequency yet) into bank B slot 20.
    datCh r(image_, 1);
    // Loads channel 5, moves it to bank B (1) slot 20 and stores it back; RebuildBankIndex then
    // updates the link index, which follows the channels.
    r.Load(datCh::KindChannel, 5);
    r.Bank = 1, r.Slot = 20;
    r.Store(datCh::KindChannel, 5);
    RebuildBankIndex(image_);

    struct Case {
        int32_t category, logic, argument;
        const char* parameters;
        int32_t key;
        int32_t goesTo; // 0: not forwarded
    };
    // Keys on a row without a frequency go to the cell that starts the row: frequency for channel
    // rows, Select CH for empty bank slots, frequency again for a slot holding channel 5. Keys on
    // that first cell, or on rows in use, stay.
    const Case cases[] = {
        {CT_Conv, CL_Mch_Dup, 10, "", '1', CL_Mch_Freq},
        {CT_Conv, CL_Mch_Mode, 5, "", KeyEnter(), CL_Mch_Freq},
        {CT_Conv, CL_Mch_Freq, 10, "", '1', 0},
        {CT_TvCh, CL_Mch_Name, 9, "", 'A', CL_Mch_Freq},
        {CT_PreSetCh, CL_Mch_Dup, 4, "", ' ', CL_Mch_Freq},
        {CT_BankCh, CL_Mch_Dup, 13, "4", '5', CL_Mch_Select_ChNo},
        {CT_BankCh, CL_Mch_Select_ChNo, 13, "4", '5', 0},
        {CT_BankCh, CL_Mch_Mode, 20, "4", '1', CL_Mch_Freq},
        {CT_Conv, CL_Mch_Dup, 0, "", ' ', 0}, // a channel in use keeps its keys
        {CT_AmwCh, CL_Mch_Freq, 2, "", '1', 0},
    };
    for (const Case& c : cases) {
        Shown shown = call(c.category, c.logic, c.argument, c.parameters, c.key);
        SCOPED_TRACE(std::string(LogicName(c.logic)) + " " + std::to_string(c.argument));
        // A forwarded key keeps the category and row and changes only the logic.
        EXPECT_EQ(shown.id.reselect != 0, c.goesTo != 0);
        if (c.goesTo) {
            EXPECT_EQ(shown.id.reselectLogic, c.goesTo);
            EXPECT_EQ(shown.id.reselectCategory, c.category);
            EXPECT_EQ(shown.id.reselectArgument, c.argument);
        }
    }
    // The Select CH cell of a slot whose channel exists still shows its number.
    EXPECT_EQ(call(CT_BankCh, CL_Mch_Select_ChNo, 20, "4").text, "5");
}

TEST_F(ActiveCell, AutoWriteRowsTakeOnlyCopy)
{
    // A byte copy of the whole image, compared after the keys and Clear to prove nothing was
    // written.
    std::vector<uint8_t> before(image_.Data(), image_.Data() + image_.GetSize());
    for (int32_t key : {int32_t('1'), int32_t(KeyEnter()), int32_t(indActiveCell::KeyDelete)})
        EXPECT_EQ(call(CT_AmwCh, CL_Mch_Freq, 0, "", key).result, cmcCellHandler::Consumed);
    EXPECT_EQ(call(CT_AmwCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Clear).result, cmcCellHandler::Nothing);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image_.Data()));

    // Copy hands the record over as a memory channel.
    call(CT_AmwCh, CL_Mch_Freq, 1, "", 0, CL_PMenu_Copy);
    // The copied auto-write row 1 is held as a channel record that is in use, with 462562500 Hz
    // and FM step 8.
    ASSERT_TRUE(ops_.HasRecord(datCh::KindChannel));
    uint8_t bytes[kClipboardRecordSize];
    ASSERT_TRUE(ops_.GetRecord(datCh::KindChannel, bytes));
    datCh pasted(image_, 1);
    UnpackRecord(bytes, pasted);
    EXPECT_EQ(pasted.Frequency, 462562500u);
    EXPECT_EQ(pasted.FmStep, 8u);
    EXPECT_TRUE(pasted.InUse());
}

TEST_F(ActiveCell, PopupCommandsBecomeRowCommands)
{
    // Copying memory channel 0 leaves a channel record for the refused paste further down.
    call(CT_Conv, CL_Mch_Mode, 0, "", 0, CL_PMenu_Copy);
    EXPECT_TRUE(ops_.HasRecord(datCh::KindChannel));

    // Each popup item reaches its list operation; here on TV channel 0 and the rows after it.
    testsupport::Responder responder;
    // The frequency of a TV row for the current destination, 0 when the row is not in use.
    auto tvFrequency = [this](int row) {
        datCh r(image_, state_.destination);
        r.Load(datCh::KindTv, row);
        return r.InUse() ? r.Frequency : 0u;
    };
    // Row 0 holds 95.75 MHz: Carry Down copies it to row 1 and Carry Up copies row 1 back. Insert
    // pushes row 0 down to row 1, Delete pulls it back to row 0, and Clear empties row 0.
    call(CT_TvCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_CarryDown);
    EXPECT_EQ(tvFrequency(1), 95750000u);
    call(CT_TvCh, CL_Mch_Freq, 1, "", 0, CL_PMenu_CarryUp);
    EXPECT_EQ(tvFrequency(0), 95750000u);
    call(CT_TvCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Insert);
    EXPECT_EQ(tvFrequency(1), 95750000u);
    call(CT_TvCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Delete);
    EXPECT_EQ(tvFrequency(0), 95750000u);
    call(CT_TvCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Clear);
    EXPECT_EQ(tvFrequency(0), 0u);
    // A memory record does not go into a TV row.
    call(CT_TvCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Paste);
    EXPECT_EQ(tvFrequency(0), 0u);
    // Every command leaves word for the main window to look at the document again.
    EXPECT_GE(ops_.modifiedChecks, 7);
    EXPECT_GE(ops_.warningRefreshes, 7);
}

TEST_F(ActiveCell, PopupItemsShowWhatTheRowAllows)
{
    // Memory channel 0: the first of its hundred cannot go up; Paste waits for a copied record.
    cmcCellObj rowCell;
    rowCell.category = CT_Conv;
    rowCell.logic = CL_Mch_Mode;
    rowCell.argument = 0;
    clsSheetCellId parent;
    parent.cell = &rowCell;
    // An item counts as enabled when the dispatched cell_ does not get flag 2, the flag set on
    // unavailable items.
    auto enabled = [&](int32_t item) {
        call(CT_PopupMenu, item, 0, "", 0, 0, 0, nullptr, &parent);
        return !cell_.Flag(2);
    };
    for (int32_t item : {CL_PMenu_Edit, CL_PMenu_Copy, CL_PMenu_CarryDown, CL_PMenu_Clear, CL_PMenu_Delete,
                         CL_PMenu_Insert, CL_PMenu_Help})
        EXPECT_TRUE(enabled(item)) << LogicName(item);
    // Row 0 cannot carry up, and Paste stays off until something is copied.
    EXPECT_FALSE(enabled(CL_PMenu_CarryUp));
    EXPECT_FALSE(enabled(CL_PMenu_Paste));
    call(CT_Conv, CL_Mch_Mode, 0, "", 0, CL_PMenu_Copy);
    EXPECT_TRUE(enabled(CL_PMenu_Paste));
    // Row 99, the last of the hundred, flips it: Carry Up on, Carry Down off.
    rowCell.argument = 99;
    EXPECT_TRUE(enabled(CL_PMenu_CarryUp));
    EXPECT_FALSE(enabled(CL_PMenu_CarryDown));
    // Undo and Redo follow the main window, which has nothing to undo here.
    EXPECT_FALSE(enabled(CL_Menu_Edit_Undo));
}

TEST_F(ActiveCell, ActivationsReportTheirChangesToTheSheet)
{
    // An Activation with a key reports one redraw whose mask holds both ChangeAlways and
    // ChangeRow.
    call(CT_Conv, CL_Mch_Dup, 0, "", ' ', 0, 0, nullptr, nullptr, cmcCellHandler::Activation);
    ASSERT_EQ(redraws_.size(), 1u);
    EXPECT_EQ(redraws_[0] & (indActiveCell::ChangeAlways | indActiveCell::ChangeRow),
              indActiveCell::ChangeAlways | indActiveCell::ChangeRow);
    // Display requests and calls without notify report nothing.
    call(CT_Conv, CL_Mch_Dup, 0, "", 0, 0, 0, nullptr, nullptr, cmcCellHandler::Activation);
    call(CT_Conv, CL_Mch_Dup, 0, "", ' ');
    // Still one: neither the keyless activation nor the keyed display call added a mask.
    EXPECT_EQ(redraws_.size(), 1u);
}

TEST_F(ActiveCell, BankSlotsClaimedTwiceAreErrors)
{
    // In the varied document, channels 6 and 7 claim a bank slot twice, so both of their bank
    // cells are errors; channel 8 holds bank B slot 12 without conflict.
    EXPECT_TRUE(call(CT_Conv, CL_Mch_Bank_Group, 6).error);
    EXPECT_TRUE(call(CT_Conv, CL_Mch_Bank_ChNo, 7).error);
    EXPECT_FALSE(call(CT_Conv, CL_Mch_Bank_Group, 8).error);
    // Bank item "3" is bank A; its slot 0 shows no channel number but carries the error mark.
    Shown slot = call(CT_BankCh, CL_Mch_Select_ChNo, 0, "3");
    EXPECT_EQ(slot.text, "");
    EXPECT_TRUE(slot.error);
}

TEST_F(ActiveCell, OptionsThatWouldBeErrorsAreMarked)
{
    struct Case {
        int32_t parentLogic, channel, option;
        int destination;
        bool error;
    };
    // Channel 1 is AM on 118.1 MHz (band 5), 4 AM on 1 MHz (band 1), 0 FM on 145 MHz,
    // 99 FM on 1295 MHz (band 10); 20 is Auto on 100 MHz and 21 Auto on 145 MHz.
    const Case cases[] = {
        {CL_Mch_FMTS_Pitch, 1, 6, 1, true},   {CL_Mch_FMTS_Pitch, 1, 5, 1, false},
        {CL_Mch_SSBTS_Pitch, 4, 6, 1, false}, {CL_Mch_SSBTS_Pitch, 4, 5, 1, true},
        {CL_Mch_Mode, 4, 1, 1, true},         {CL_Mch_Mode, 99, 4, 1, true},
        {CL_Mch_Mode, 0, 4, 1, false},        {CL_Mch_Decode, 1, 2, 1, true},
        {CL_Mch_Decode, 1, 7, 1, false},      {CL_Mch_Decode, 0, 4, 1, false},
        {CL_Mch_Decode, 20, 2, 0, true},      {CL_Mch_Decode, 21, 2, 0, false},
        {CL_Mch_Dup, 1, 6, 1, false},
    };
    // A datCh on destination 0 writes channels 20 and 21 in use, mode 6, at 100 and 145 MHz, for
    // the Decode cases run with destination 0.
    datCh r(image_, 0);
    for (auto [index, hz] : {std::pair{20, 100000000u}, std::pair{21, 145000000u}}) {
        r.Clear();
        r.SetInUse(true);
        r.Frequency = hz;
        r.Mode = 6;
        r.Store(datCh::KindChannel, index);
    }
    // Each option is dispatched as a FlexMarking cell under a parent cell of the channel's field;
    // the destination comes from state_.
    for (const Case& c : cases) {
        state_.destination = c.destination;
        cmcCellObj parentCell;
        parentCell.category = CT_Conv;
        parentCell.logic = c.parentLogic;
        parentCell.argument = c.channel;
        clsSheetCellId parent;
        parent.cell = &parentCell;
        Shown shown = call(cmcCellObj::kNoCategory, CL_FlexMarking, c.option, "", 0, 0, 0, nullptr, &parent);
        SCOPED_TRACE(std::string(LogicName(c.parentLogic)) + " channel " + std::to_string(c.channel) + " option " +
                     std::to_string(c.option));
        // Marking leaves the cell text alone and sets only the error mark and the error colour
        // code.
        EXPECT_EQ(shown.text, "markup");
        EXPECT_EQ(shown.error, c.error);
        EXPECT_EQ(shown.id.colourCode, c.error ? indActiveCell::ColourErrorOption : indActiveCell::ColourNone);
    }
}

TEST_F(ActiveCell, FieldsThatDoNotApplyAreLightGreyUnlessSelected)
{
    struct Case {
        int32_t logic, channel;
        bool grey;
    };
    const Case cases[] = {
        {CL_Mch_Offset_Freq, 0, true}, {CL_Mch_Offset_Freq, 2, false}, {CL_Mch_TSQL_Freq, 0, true},
        {CL_Mch_TSQL_Freq, 2, false},  {CL_Mch_DTCS, 2, true},         {CL_Mch_DTCS, 3, false},
        {CL_Mch_DTCS_Polarity, 3, false}, {CL_Mch_Air_Freq, 0, true},  {CL_Mch_Freq, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LogicName(c.logic)) + " " + std::to_string(c.channel));
        // Outside the current cell, fields that do not apply turn light grey; with CurrentCell
        // set, the preset colour stays.
        EXPECT_EQ(call(CT_Conv, c.logic, c.channel).colour, c.grey ? indActiveCell::kLightGrey : kTextColour);
        EXPECT_EQ(call(CT_Conv, c.logic, c.channel, "", 0, 0, clsSheetCellId::CurrentCell).colour, kTextColour);
    }
    // FM step cells get the step colour code.
    EXPECT_EQ(call(CT_Conv, CL_Mch_FMTS_Pitch, 0).id.colourCode, indActiveCell::ColourStep);
}

TEST_F(ActiveCell, PillarsAndNamesArePainted)
{
    cmcMetricsCanvas canvas;
    // The fill is 3/10 of the 20-pixel cell, i.e. 6, at the bottom: top 40 - 6 = 34.
    call(CT_Conv, CL_Misc_QuarterPillar, 0, "", 0, 0, 0, &canvas);
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].rect, (cmcRect{10, 34, 110, 40})); // 3/10 of 20 at the bottom
    EXPECT_EQ(canvas.fills[0].colour, indActiveCell::kPillarGrey);

    canvas.fills.clear();
    // A name is painted in the text colour within the cell's vertical bounds and leaves the output
    // text empty.
    Shown name = call(CT_Conv, CL_Mch_Name, 0, "", 0, 0, 0, &canvas);
    EXPECT_EQ(name.text, "");
    ASSERT_FALSE(canvas.fills.empty());
    for (const cmcMetricsCanvas::Fill& fill : canvas.fills) {
        EXPECT_EQ(fill.colour, kTextColour);
        EXPECT_GE(fill.rect.top, 20);
        EXPECT_LE(fill.rect.bottom, 40);
    }
    // An empty row paints no name.
    canvas.fills.clear();
    call(CT_Conv, CL_Mch_Name, 10, "", 0, 0, 0, &canvas);
    EXPECT_TRUE(canvas.fills.empty());
}

TEST_F(ActiveCell, CommonSettingsRecordingCellsAndTheRest)
{
    // Byte 262 holds the contrast minus one, so 15 shows as 16; byte 264 shows as two hex digits.
    image_.SetByte(imagemap::kCommonSettings + 262, 15); // contrast 16
    image_.SetByte(imagemap::kCommonSettings + 264, 0x7E);
    // Bit n of the link bits stands for bank n: byte 0 bits 0 and 2 are A and C, and bit 1 of byte
    // 3 is bank 3·8+1 = 25, Z. Banks A to J and U to Z show as letters or underscores.
    image_.SetByte(imagemap::kBankLinkBits, 0b101);       // A, C
    image_.SetByte(imagemap::kBankLinkBits + 3, 0b10);     // Z
    // Neither the control byte nor the trailing spaces of the 16-byte comment appear in the cell.
    const char comment[] = "Field day\x01      ";
    image_.Write(imagemap::kCloneComment, reinterpret_cast<const uint8_t*>(comment), 16);
    EXPECT_EQ(call(CT_Null, CL_Common_Contrast, 0).text, "16");
    EXPECT_EQ(call(CT_Null, CL_Common_RC_Address, 0).text, "7E");
    EXPECT_EQ(call(CT_Null, CL_Common_Bank_AJ, 0).text, "A_C_______");
    EXPECT_EQ(call(CT_Null, CL_Common_Bank_UZ, 0).text, "_____Z");
    EXPECT_EQ(call(CT_Null, CL_Common_CLONE_COMMENT, 0).text, "Field day");
    EXPECT_NE(call(CT_Null, CL_Common_Beep, 0).text, "error");

    // Voice tracks: none, then track 0 of 8 sectors at Normal quality.
    EXPECT_EQ(call(CT_Null, CL_Recording_Name, 0).text, "----");
    EXPECT_EQ(call(CT_Null, CL_Recording_Time, 0).text, "----");
    EXPECT_EQ(call(CT_Null, CL_Recording_Quality, 0).text, "----");
    image_.SetByte(imagemap::kVoiceTrackTable, 8);
    image_.SetByte(imagemap::kVoiceTrackTable + 1, 0);
    image_.SetByte(imagemap::kVoiceTrackTable + 2, 1);
    // The name comes from the trackName service and is cut to "Morning ..."; the 8 sectors show as
    // one second.
    trackName_ = "Morning news";
    EXPECT_EQ(call(CT_Null, CL_Recording_Name, 0).text, "Morning ...");
    EXPECT_EQ(call(CT_Null, CL_Recording_Time, 0).text, "0:00:01");
    EXPECT_EQ(call(CT_Null, CL_Recording_Quality, 0).text, "Normal");
    // Recording time is read-only: a typed key is consumed and the cell shows olive.
    Shown readOnly = call(CT_Null, CL_Recording_Time, 0, "", 'x');
    EXPECT_EQ(readOnly.result, cmcCellHandler::Consumed);
    EXPECT_EQ(readOnly.colour, indActiveCell::kOlive);

    EXPECT_EQ(call(CT_Conv, CL_Mch_No, 0).text, "117 *Yet*");
    EXPECT_EQ(call(CT_Null, CL_Common_Prio_Scan, 0).text, "168 *Yet*");
    EXPECT_EQ(call(CT_Null, CL_Misc_ChNo_1Base, 4).text, "5");
    EXPECT_EQ(call(CT_Null, CL_EeDebugWin_Adr, 3).text, "  30");
    // Destination 6 with Rx expansion on and FCC inhibit off, as the clone-info cells then show.
    state_ = DestinationState{6, true, false};
    EXPECT_EQ(call(CT_Null, CL_CloneInfo_Destination, 0).text, "USA_0110");
    EXPECT_EQ(call(CT_Null, CL_CloneInfo_Rx_Expansion, 0).text, "Expansion");
    EXPECT_EQ(call(CT_Null, CL_CloneInfo_FccInh, 0).text, "Normal");
}

TEST_F(ActiveCell, MenuAndPopupItemsTakeTheirState)
{
    cmcCellObj& cell = cell_;
    call(CT_Null, CL_Menu_File_Save, 0);
    EXPECT_TRUE(cell.Flag(2)); // nothing is available without a main window
    call(CT_Null, CL_Menu_File_Recent, 1);
    // Recent entry 1 gets flags 1 and 2, hidden and disabled, since no such entry exists.
    EXPECT_TRUE(cell.Flag(1) && cell.Flag(2));

    // Enter on a CallSheet cell without logic text shows no sheet.
    call(CT_Null, CallSheet, 0, "", KeyEnter());
    EXPECT_TRUE(ops_.shownSheets.empty()); // no call text
    cell_ = cmcCellObj{};
    cell_.logic = CallSheet;
    cell_.logicText = "[St_ColCut]GI_Sheet_MemoryCH,0,100";
    clsSheetCellId id;
    id.cell = &cell_;
    id.command = KeyEnter();
    // With call text set, an Activation with Enter shows exactly that sheet through the ops.
    logic_->Dispatch(id, cmcCellHandler::Activation);
    EXPECT_EQ(ops_.shownSheets, std::vector<std::string>{"[St_ColCut]GI_Sheet_MemoryCH,0,100"});

    // Paste: only on channel rows, and only with a record of the row's kind (memory and
    // preset records go into each other's rows).
    auto pasteEnabled = [&](int32_t category) {
        cmcCellObj rowCell;
        rowCell.category = category;
        rowCell.logic = CL_Mch_Freq;
        clsSheetCellId parent;
        parent.cell = &rowCell;
        call(CT_PopupMenu, CL_PMenu_Paste, 0, "", 0, 0, 0, nullptr, &parent);
        return !cell_.Flag(2);
    };
    EXPECT_FALSE(pasteEnabled(CT_Conv));
    // A record copied from preset row 0 enables Paste on memory and preset rows, but not on TV
    // rows or on cells that are no channel row.
    call(CT_PreSetCh, CL_Mch_Freq, 0, "", 0, CL_PMenu_Copy);
    EXPECT_TRUE(pasteEnabled(CT_Conv));
    EXPECT_TRUE(pasteEnabled(CT_PreSetCh));
    EXPECT_FALSE(pasteEnabled(CT_TvCh));
    EXPECT_FALSE(pasteEnabled(CT_Null));
}

TEST(ActiveCellCategories, UnknownCategoryIsReported)
{
    testsupport::ScopedTexts texts;
    testsupport::Responder responder;
    // Known categories map to their kind without a message box; category 9 is unknown and raises a
    // single Stop box while still returning KindNone.
    EXPECT_EQ(indActiveCell::KindOfCategory(CT_TvCh), datCh::KindTv);
    EXPECT_EQ(indActiveCell::KindOfCategory(CT_BankCh), datCh::KindBankSlot);
    EXPECT_EQ(indActiveCell::KindOfCategory(cmcCellObj::kNoCategory), datCh::KindNone);
    EXPECT_TRUE(responder.Boxes().empty());
    EXPECT_EQ(indActiveCell::KindOfCategory(9), datCh::KindNone);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, "Unknown Cell Category.");
    EXPECT_EQ(responder.Boxes()[0].icon, platform::Icon::Stop);
}

} // namespace

TEST_F(ActiveCell, RecentFileEntriesShowNamesInTheCurrentFolderAloneAndKeepAmpersands)
{
    // A settings object of its own for the recent list, handed to the active cell through a new
    // services set that replaces the fixture's.
    indEnviron settings("Ferx Pelrun Recent Menu Test", "", {}, [] { return indEnviron::ScreenSize{}; });
    settings.ValidMarker = 0; // nothing of this test is stored
    settings.CurrentDirectory = "/home/u/radio";
    settings.Recent.AddToFront("/home/u/other/club.icf");
    settings.Recent.AddToFront("/home/u/radio/Tom & Jerry.icf");
    indActiveCell::Services services;
    services.ops = &ops_;
    services.settings = &settings;
    services.cache = &cache_;
    logic_ = std::make_unique<indActiveCell>(services);

    // Most recent first: the entry in the current folder shows its bare name with the ampersand
    // doubled, the other its full path, each prefixed by "&" and its 1-based number.
    EXPECT_EQ(call(CT_Null, CL_Menu_File_Recent, 0).text, "&1 Tom && Jerry.icf");
    EXPECT_EQ(call(CT_Null, CL_Menu_File_Recent, 1).text, "&2 /home/u/other/club.icf");
    call(CT_Null, CL_Menu_File_Recent, 2);
    EXPECT_TRUE(cell_.Flag(1) && cell_.Flag(2)) << "a third entry does not exist: hidden and disabled";
}
