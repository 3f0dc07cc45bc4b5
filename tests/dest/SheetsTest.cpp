/*
 * Tests the receiver sheets built from markup text through a TestHost and a RecordingLogic.
 * ChannelSheet wraps the column-cut channel sheet over kChannelCells, and the cases show how the
 * call parameters pick a title from kTitles and set the first channel number. They also show which
 * columns a destination hides, with hidden columns at width 0 and cells that cannot be selected.
 * The common sheet tests show the Only_ directives dropping lines by destination and parameter.
 * CreateReceiverSheet is shown to pick the class from the style name, and the shipped sheets are
 * opened as the main window does.
 */
#include "tests/sheet/SheetFixture.h"

#include "cells/ImageMap.h"
#include "cells/NewDocument.h"
#include "cells/ReceiverSheets.h"
#include "cells/iuiSh_ColCutBankNmb.h"
#include "cells/iuiSh_ColCutNmb.h"
#include "cells/iuiSh_Common.h"
#include "image/cmcEeprom.h"
#include "markup/CellParser.h"
#include "markup/NameTables.h"
#include "base/cmcEvMan.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sheettest::RecordingLogic;
using sheettest::SheetLines;
using sheettest::TestHost;
using sheettest::Texts;

namespace {

// Title lines in the order the sheets look them up. Common parameter 0..2 gives the three lines
// after "#GI_AppInd_CommonTitle", and column-cut 0 and 1 give the two after
// "#GI_AppInd_MchFuncTitle".
const std::vector<std::string> kTitles = {
    "#GI_AppInd_CommonTitle",  " Common Setting", " Func+[F-1] Setting", " Func+[F-2] Setting",
    "#GI_AppInd_MchFuncTitle", " Memory CH",      " Program scan edge",  "#GI_AppInd_MchFuncTitle_ColCut",
    " Auto Write CH",          " TV CH",          " PreSet CH"};

std::vector<std::string> withTitles(std::vector<std::string> lines)
{
    // Adds the titles after the sheet's own lines, so each Texts holds both the cells and the
    // title list.
    lines.insert(lines.end(), kTitles.begin(), kTitles.end());
    return lines;
}

// Columns: 0 number, 1 separator, 2 frequency, 3 pillar, 4 tone, 5 separator, 6 train,
// 7 special pillar, 8 bank.
const std::vector<std::string> kChannelCells = {
    "{W}CH||{W}Freq||{W}Tone||{W}Train||{W}Bank", ":(LoopFrom 3)",
    "{WS(%CL_Misc_ChNo_0Base[@ch0])}999||{WS(%CL_Mch_Freq[@ch0])}9999.999999|{(%CL_Misc_QuarterPillar)}|"
    "{WS(%CL_Mch_Decode[@ch0])}TRAIN||{WS(%CL_Mch_Air_Freq[@ch0])}999999|{(%CL_Misc_QuarterPillarSpecial)}|"
    "{WS(%CL_Mch_Bank_Group[@ch0])}W|{(@ch0++)}",
    ":(LoopTo)"};

struct ChannelSheet {
    ChannelSheet(int destination, const std::string& parameters)
        : texts(withTitles(
              SheetLines("(TitleString= Memory Channel)", "{<~(Font=,,clWindowText,-12,,,)}", kChannelCells)))
    {
        // Build has to come after SetHandler and SetParameters, since the parameters decide the
        // title and the channel numbers of the cells.
        sheet = std::make_unique<iuiSh_ColCutNmb>(host, nullptr, "GI_Sheet_T", nullptr, destination);
        sheet->SetHandler(&logic);
        sheet->SetParameters(parameters);
        sheet->Build();
    }
    Texts texts;
    TestHost host;
    RecordingLogic logic;
    std::unique_ptr<iuiSh_ColCutNmb> sheet;
};

TEST(ColumnCutSheet, OutsideJapanTheTrainColumnAndItsSeparatorsGo)
{
    {
        ChannelSheet europe(1, "0,100");
        std::vector<int32_t> widths;
        for (int32_t c = 0; c < europe.sheet->ColCount(); ++c)
            widths.push_back(europe.host.grid->ColWidth(c));
        // Outside Japan the train column 6 and the separators on both sides of it, 5 and 7, get
        // width 0. Separator 3 stays at width 1.
        EXPECT_EQ(widths[5], 0);
        EXPECT_EQ(widths[6], 0);
        EXPECT_EQ(widths[7], 0);
        EXPECT_EQ(widths[3], 1); // a separator beside a kept column stays
        for (int32_t c : {0, 2, 4, 8})
            EXPECT_GT(widths[size_t(c)], 1) << c;
        for (int32_t r = 1; r < europe.sheet->RowCount(); ++r) {
            // Row 0 is the header, so the loop starts at 1. Hidden train cells cannot be selected,
            // while tone cells still can.
            EXPECT_FALSE(europe.sheet->CellAt(6, r).Selectable()) << r;
            EXPECT_TRUE(europe.sheet->CellAt(4, r).Selectable()) << r;
        }
    }

    ChannelSheet japan(0, "0,100");
    EXPECT_GT(japan.host.grid->ColWidth(6), 1);
    // In Japan the train column stays, and its separators keep width 1.
    EXPECT_EQ(japan.host.grid->ColWidth(5), 1);
    EXPECT_EQ(japan.host.grid->ColWidth(7), 1);
    EXPECT_TRUE(japan.sheet->CellAt(6, 1).Selectable());
}

TEST(ColumnCutSheet, CallParametersGiveTitleAndFirstChannel)
{
    ChannelSheet memory(8, "0,100");
    EXPECT_EQ(memory.host.titles.back(), " Memory CH");
    // The second parameter, 100, numbers row 1. Row 3 gets 102, one more for each row below.
    EXPECT_EQ(memory.sheet->CellAt(2, 1).argument, 100);
    EXPECT_EQ(memory.sheet->CellAt(2, 3).argument, 102);
}

TEST(ColumnCutSheet, ScanEdgeCallHasNoFirstChannel)
{
    ChannelSheet edges(8, "1");
    EXPECT_EQ(edges.host.titles.back(), " Program scan edge");
    // With only the title index given, row 1 starts from channel 0.
    EXPECT_EQ(edges.sheet->CellAt(2, 1).argument, 0);
}

TEST(ColumnCutSheet, ATitleIndexOutsideTheListKeepsTheStylesTitle)
{
    // Both an index past the sheet's own titles and a negative one keep the style's TitleString.
    for (const char* parameters : {"7,0", "-1,0"}) {
        ChannelSheet sheet(8, parameters);
        EXPECT_EQ(sheet.host.titles.back(), " Memory Channel") << parameters;
    }
}

TEST(ColumnCutSheet, BankSheetTitles)
{
    cmcEeprom image;
    BuildNewDocumentImage(image, 8);
    const std::string name = "Repeater";
    image.Write(imagemap::kBankNames + 2 * 8, reinterpret_cast<const uint8_t*>(name.data()), 8);

    struct Case {
        const char* parameters;
        const char* title;
    };
    // The parameter minus 3 picks the bank, so 5 gives bank C with its stored name and 3 gives
    // bank A with a blank name. 29 and 31 name the auto-write and preset lists, and 40 keeps the
    // style's title.
    for (const Case& c : {Case{"5", "C: Repeater"}, Case{"3", "A:         "}, Case{"29", " Auto Write CH"},
                          Case{"31", " PreSet CH"}, Case{"40", "x"}}) {
        Texts texts(withTitles(SheetLines("(TitleString=x)", "", kChannelCells)));
        TestHost host;
        RecordingLogic logic;
        iuiSh_ColCutBankNmb sheet(host, nullptr, "GI_Sheet_T", nullptr, 1, image);
        sheet.SetHandler(&logic);
        sheet.SetParameters(c.parameters);
        sheet.Build();
        EXPECT_EQ(host.titles.back(), c.title) << c.parameters;
        EXPECT_EQ(sheet.CellAt(2, 1).argument, 0) << c.parameters; // rows are slots, not channels
        // Destination 1 here, so the train column is cut on every bank sheet too.
        EXPECT_EQ(host.grid->ColWidth(6), 0) << c.parameters;
    }
}

// Each Only_ directive covers the next n lines: b and c for the USA, d for Japan, e for
// Only_Current, and f when both hold.
const std::vector<std::string> kCommonCells = {
    "{S}a", ":(Only_USA 2)",        "{S}b", "{S}c", ":(Only_JPN 1)", "{S}d", ":(Only_Current 1)",
    "{S}e", ":(Only_USACurrent 1)", "{S}f", "{S}g"};

TEST(CommonSheet, DirectivesLeaveOutLinesAndTheTitleFollowsTheArgument)
{
    struct Case {
        int destination;
        const char* parameters;
        std::string rows;
        const char* title;
    };
    const Case cases[] = {
        {6, "0", "abcefg", " Common Setting"},
        {1, "0", "aeg", " Common Setting"},
        {0, "0", "adeg", " Common Setting"},
        {6, "1", "abcg", " Func+[F-1] Setting"},
        {15, "2", "adg", " Func+[F-2] Setting"},
        {1, "5", "ag", " Common"}, // no title of its own: the style's stays
    };
    for (const Case& c : cases) {
        Texts texts(withTitles(SheetLines("(TitleString= Common)", "", kCommonCells)));
        TestHost host;
        RecordingLogic logic;
        iuiSh_Common sheet(host, nullptr, "GI_Sheet_T", nullptr, c.destination);
        sheet.SetHandler(&logic);
        sheet.SetParameters(c.parameters);
        sheet.Build();
        std::string rows;
        for (int32_t r = 0; r < sheet.RowCount(); ++r)
            rows += sheet.CellAt(0, r).text.value_or("?");
        EXPECT_EQ(rows, c.rows) << c.destination << " " << c.parameters;
        EXPECT_EQ(host.titles.back(), c.title);
    }
}

TEST(ReceiverSheets, TheStyleChoosesTheClass)
{
    Texts texts(withTitles(SheetLines("", "", {"a"})));
    TestHost host;
    cmcEeprom image;
    BuildNewDocumentImage(image, 8);
    auto make = [&](const char* style) {
        return CreateReceiverSheet(style, host, nullptr, "GI_Sheet_T", nullptr, 8, image);
    };
    EXPECT_NE(dynamic_cast<iuiSh_Common*>(make("St_Common").get()), nullptr);
    auto colCut = make("St_ColCut");
    EXPECT_NE(dynamic_cast<iuiSh_ColCutNmb*>(colCut.get()), nullptr);
    // A column-cut style must give exactly the base class, not the bank subclass.
    EXPECT_EQ(dynamic_cast<iuiSh_ColCutBankNmb*>(colCut.get()), nullptr);
    EXPECT_NE(dynamic_cast<iuiSh_ColCutBankNmb*>(make("St_CCBank").get()), nullptr);
    // An empty style name or an unknown one yields no sheet at all.
    EXPECT_EQ(make(""), nullptr);
    EXPECT_EQ(make("St_ChBank"), nullptr);
}

// The shipped memory-channel and common sheets, as the main window opens them.
TEST(ReceiverSheets, ShippedSheetsCutWhatTheDestinationDoesNotUse)
{
    testsupport::ScopedTexts texts;
    cmcEvMan events;
    // The shipped sheets need a global event manager. It is cleared at the end so no other test
    // sees this local one.
    SetEvMan(&events);
    cmcEeprom image;
    BuildNewDocumentImage(image, 1);
    const int32_t train = LookupLogic("CL_Mch_Air_Freq");
    const int32_t polarity = LookupLogic("CL_Mch_DTCS_Polarity");

    for (int destination : {1, 14}) {
        SheetCall call = ParseSheetCall("[St_ColCut]GI_Sheet_MemoryCH,0,100");
        TestHost host;
        RecordingLogic logic;
        auto sheet = CreateReceiverSheet(call.kind, host, nullptr, call.key, nullptr, destination, image);
        sheet->SetHandler(&logic);
        sheet->SetParameters(call.parameters);
        sheet->Build();
        EXPECT_EQ(host.titles.back(), " Memory CH");
        int32_t last = sheet->RowCount() - 1;
        // Rows run from 100, and the last one is channel 199.
        EXPECT_EQ(sheet->CellAt(2, last).argument, 199);
        int seen = 0;
        for (int32_t c = 0; c < sheet->ColCount(); ++c) {
            int32_t logicId = sheet->CellAt(c, last).logic;
            if (logicId == train) {
                ++seen;
                EXPECT_EQ(host.grid->ColWidth(c) == 0, destination == 1);
                EXPECT_EQ(sheet->CellAt(c, last).Selectable(), destination != 1);
            }
            if (logicId == polarity) {
                ++seen;
                EXPECT_GT(host.grid->ColWidth(c), 0);
            }
        }
        // Both logics must be found in the last row. Otherwise the width checks above could pass
        // without ever running.
        EXPECT_EQ(seen, 2);
    }

    // Weather alerts only for the USA, the language only for Japan.
    auto rowsWith = [&](int destination, const char* cell) {
        TestHost host;
        RecordingLogic logic;
        auto sheet =
            CreateReceiverSheet("St_Common", host, nullptr, "GI_Sheet_Common", nullptr, destination, image);
        sheet->SetHandler(&logic);
        sheet->SetParameters("0");
        sheet->Build();
        int count = 0;
        for (int32_t r = 0; r < sheet->RowCount(); ++r)
            for (int32_t c = 0; c < sheet->ColCount(); ++c)
                count += sheet->CellAt(c, r).logic == LookupLogic(cell);
        return count;
    };
    EXPECT_EQ(rowsWith(6, "CL_Common_Wx_Alert_DA"), 1);
    EXPECT_EQ(rowsWith(1, "CL_Common_Wx_Alert_DA"), 0);
    EXPECT_EQ(rowsWith(0, "CL_Common_Language"), 1);
    EXPECT_EQ(rowsWith(6, "CL_Common_Language"), 0);
    SetEvMan(nullptr);
}

} // namespace
