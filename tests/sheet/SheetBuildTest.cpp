// Building a sheet from its three blocks: style items, loops, cell filling, sizes, the
// argument base, the variables across rebuilds, and the fatal definition errors.
#include "tests/sheet/SheetFixture.h"

#include "markup/NameTables.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// Builds sheets from the style, basic-cell and cell blocks, then reads the results back through
// the sheet's getters and the grid. The checks cover style item parsing, clamping of fixed columns
// and rows, and default cells. They also cover loop expansion with the argument base, variables
// carried across loop passes and rebuilds, and measured column and row sizes. Further tests check
// font scaling, the initial and restored positions, the fatal exits for bad definitions, and that
// the English overlay's sheets build. Most tests use Built. Those that need constructor arguments
// or setters before Build create Texts, TestHost and cuiSheet themselves.
const char* kPlain = "{<~(Font=,,clWindowText,-12,,,)}";

// The input style line and every sheet field it should produce. multi is the MultiSelectMode
// value: 0 none, 1 for Cell and 2 for Line, as the cases show.
struct StyleCase {
    const char* style;
    std::string title;
    uint32_t titleColour;
    int32_t fixedCols, fixedRows;
    bool printable;
    int32_t printRatio;
    int multi;
};

class StyleItems : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleItems, SetTheSheetFields)
{
    const StyleCase& c = GetParam();
    // A 3x3 grid, so fixed counts up to 2 stay within range.
    Built b(c.style, kPlain, {"a|b|c", "d|e|f", "g|h|i"});
    EXPECT_EQ(b.sheet->Title(), c.title);
    EXPECT_EQ(b.sheet->TitleColour(), c.titleColour);
    EXPECT_EQ(b.sheet->StyleFixedCols(), c.fixedCols);
    EXPECT_EQ(b.sheet->StyleFixedRows(), c.fixedRows);
    EXPECT_EQ(b.sheet->Printable(), c.printable);
    EXPECT_EQ(b.sheet->PrintFontRatio(), c.printRatio);
    EXPECT_EQ(b.sheet->MultiSelectMode(), c.multi);
    // The host receives a title only when the style produced a non-empty one.
    EXPECT_EQ(b.host.titles.size(), c.title.empty() ? 0u : 1u);
}

// With no style, or with an unknown colour name, the title colour stays 0x80000011. A later
// MultiSelect item replaces an earlier one, and an item with a value that does not match exactly
// resets the mode to 0.
INSTANTIATE_TEST_SUITE_P(
    Sheet, StyleItems,
    ::testing::Values(
        StyleCase{"", "", 0x80000011, 0, 0, true, 100, 0},
        // Leading blanks belong to the title; keywords are prefixes.
        StyleCase{"(TitleColor=clNavy)(TitleString= Memory Channel)(FixedCols=3)(FixedRows=5)", " Memory Channel",
                  0x00800000, 3, 5, true, 100, 0},
        StyleCase{"(TitleStringX=Abc)(TitleColorful=clRed)(FixedColsNow=2)", "Abc", 0x000000FF, 2, 0, true, 100, 0},
        StyleCase{"(TitleString=)(TitleColor=clNoSuch)", "", 0x80000011, 0, 0, true, 100, 0},
        // "NoPrint" and the MultiSelect values must match exactly.
        StyleCase{"(NoPrint)(PrintFontRatio=80)(MultiSelect=Cell)", "", 0x80000011, 0, 0, false, 80, 1},
        StyleCase{"(NoPrints)(MultiSelect=Line)", "", 0x80000011, 0, 0, true, 100, 2},
        StyleCase{"(MultiSelect=Line)(MultiSelect=cell)", "", 0x80000011, 0, 0, true, 100, 0},
        StyleCase{"(MultiSelect=Cell)(MultiSelect)", "", 0x80000011, 0, 0, true, 100, 0}));

TEST(SheetBuild, FixedColumnsAndRowsAreClampedToCountMinusOne)
{
    // Two columns and three rows: FixedCols 3 is clamped to 1 and FixedRows 9 to 2.
    Built b("(FixedCols=3)(FixedRows=9)", kPlain, {"a|b", "c|d", "e|f"});
    EXPECT_EQ(b.Grid().FixedCols(), 1);
    EXPECT_EQ(b.Grid().FixedRows(), 2);
}

TEST(SheetBuild, ShortRowsKeepDefaultCellsAtTheirEnd)
{
    // The second row gives only one cell. Its columns 1 and 2 are default cells, with no logic,
    // not selectable and no text.
    Built b("", kPlain, {"{S(%CL_Mch_Freq[1])}x|{S}y|{S}z", "{S}only"});
    EXPECT_EQ(b.sheet->ColCount(), 3);
    EXPECT_EQ(b.sheet->RowCount(), 2);
    const cmcCellObj& tail = b.sheet->CellAt(2, 1);
    EXPECT_FALSE(tail.HasLogic());
    EXPECT_FALSE(tail.Selectable());
    EXPECT_FALSE(tail.text.has_value());
    EXPECT_EQ(b.sheet->CellAt(0, 1).text, "only");
}

// The LoopFrom line to use, and the number of rows it should produce.
struct LoopCase {
    const char* from;
    int32_t rows;
};

class Loops : public ::testing::TestWithParam<LoopCase> {};

// A one-line body repeats with the argument one higher on each row; the base is added last.
TEST_P(Loops, OneLineBodyCountsArgumentsUp)
{
    const LoopCase& c = GetParam();
    // The cell block is head, loop start, body, LoopTo and tail. "100" becomes the argument base
    // through BasedSheet. @ch0 starts at 0 and the body's second cell increments it. With LoopFrom
    // 3, rows 1 to 3 get arguments 100, 101 and 102, and the tail lands on row 4. A count of 0 or
    // a negative count still gives one row.
    Built b("", kPlain,
            {"{(@ch0=0)}head", c.from, "{S(%CL_Mch_Freq[@ch0])}f|{(@ch0++)}", ":(LoopTo)", "tail"}, false, "100");
    ASSERT_EQ(b.sheet->RowCount(), c.rows + 2);
    for (int32_t r = 1; r <= c.rows; ++r)
        EXPECT_EQ(b.sheet->CellAt(0, r).argument, 100 + r - 1) << "row " << r;
    EXPECT_EQ(b.sheet->CellAt(0, c.rows + 1).text, "tail");
    EXPECT_EQ(b.sheet->BasicCell()->argument, 100);
    // The body's line is the source of every repeated row.
    EXPECT_EQ(b.sheet->RowSources()[size_t(c.rows)], 2);
}

INSTANTIATE_TEST_SUITE_P(Sheet, Loops,
                         ::testing::Values(LoopCase{":(LoopFrom 100)", 100}, LoopCase{":(LoopFrom 0)", 1},
                                           LoopCase{":(LoopFrom -5)", 1}, LoopCase{":(LoopFrom 3)", 3},
                                           // Without the number the item is ignored: no loop.
                                           LoopCase{":(LoopFrom)", 1}));

TEST(SheetBuild, SeveralLineBodyIsParsedAgainWithTheVariablesCarryingOn)
{
    // The two body lines are parsed three times. @ch0 goes up once per pass, after the second
    // line, so the arguments come in pairs 10, 10, 11, 11, 12, 12. The variable ends at 13, and
    // the sheet has 1 + 6 rows.
    Built b("", kPlain,
            {"{(@ch0=10)}x", ":(LoopFrom 3)", "{S(%CL_Mch_Freq[@ch0])}a", "{S(%CL_Mch_Dup[@ch0])}b|{(@ch0++)}",
             ":(LoopTo)"});
    ASSERT_EQ(b.sheet->RowCount(), 7);
    std::vector<int32_t> arguments;
    for (int32_t r = 1; r < 7; ++r)
        arguments.push_back(b.sheet->CellAt(0, r).argument);
    EXPECT_EQ(arguments, (std::vector<int32_t>{10, 10, 11, 11, 12, 12}));
    EXPECT_EQ(b.sheet->Variables()[0], 13);
}

TEST(SheetBuild, VariablesSurviveARebuild)
{
    // The first build gives the cell argument 0 and leaves @ch3 at 1. The rebuild starts from 1,
    // so the cell gets 1 and the variable ends at 2.
    Built b("", kPlain, {"{S(%CL_Mch_Freq[@ch3])}a|{(@ch3++)}"});
    EXPECT_EQ(b.sheet->Variables()[3], 1);
    b.sheet->Build();
    EXPECT_EQ(b.sheet->Variables()[3], 2);
    EXPECT_EQ(b.sheet->CellAt(0, 0).argument, 1);
}

TEST(SheetBuild, WidthAndHeightComeFromTheMeasuredTextPlusPadding)
{
    // Measuring on the grid's canvas with the basic cell's font gives the same metrics the sheet
    // used. Column 0 also holds "{W}Mi" in row 1, yet its width still follows "MMMM". The "\n" in
    // the H cell makes three lines, so row 0 is three line heights plus 2.
    Built b("", kPlain, {"{W}MMMM|{H}A\\nB\\nC|plain|{W}", "{W}Mi"});
    cmcCanvas& canvas = b.Grid().MeasureCanvas();
    cmcFont cellFont = *b.sheet->BasicCell()->font;
    canvas.SetFont(cellFont);
    cmcSize m4 = canvas.TextExtent("MMMM");
    cmcSize a = canvas.TextExtent("A");
    EXPECT_EQ(b.sheet->ColWidths()[0], m4.width + 8);
    EXPECT_EQ(b.sheet->RowHeights()[0], 3 * a.height + 2);
    // No W cell, or a W cell with no text: the spacer stays 1 pixel (or text-less 8).
    EXPECT_EQ(b.sheet->ColWidths()[1], 1);
    EXPECT_EQ(b.sheet->ColWidths()[2], 1);
    EXPECT_EQ(b.sheet->ColWidths()[3], 8);
    EXPECT_EQ(b.sheet->RowHeights()[1], 1);
    EXPECT_EQ(b.Grid().ColWidth(1), 1);
}

TEST(SheetBuild, RepeatRowsCopyTheHeightAndSelectableCellsSetTheFirstSelectable)
{
    // Row 1 is the loop body with an H cell. The three repeated rows copy its height, and its two
    // {S} cells at columns 1 and 2 make (1,1) the first selectable cell.
    Built b("", kPlain, {"x|y|z", ":(LoopFrom 4)", "{H}A|{S}b|{S}c", ":(LoopTo)"});
    for (int32_t r = 2; r <= 4; ++r)
        EXPECT_EQ(b.sheet->RowHeights()[size_t(r)], b.sheet->RowHeights()[1]);
    EXPECT_GT(b.sheet->RowHeights()[1], 1);
    EXPECT_EQ(b.sheet->FirstSelectableCol(), 1);
    EXPECT_EQ(b.sheet->FirstSelectableRow(), 1);
    // Build ends on a selectable cell near the top left.
    EXPECT_EQ(b.Current(), (std::pair<int32_t, int32_t>{1, 1}));
}

TEST(SheetBuild, BasicCellFontIsScaledByTheViewPercentageOrReplacedByTheFixedHeight)
{
    // Each sheet gets its own host, because building creates the grid inside the host. The basic
    // font height is -20, so 150% gives -30, while a fixed height of -9 replaces it outright.
    Texts texts(SheetLines("", "{(Font=,,,-20,,,)}", {"a"}));
    TestHost host;
    cuiSheet scaled(host, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
    scaled.SetViewFontPercentage(150);
    scaled.Build();
    EXPECT_EQ(scaled.BasicCell()->font->height, -30);

    TestHost host2;
    cuiSheet fixed(host2, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
    fixed.SetFixedFontHeight(-9);
    fixed.Build();
    EXPECT_EQ(fixed.BasicCell()->font->height, -9);
}

TEST(SheetBuild, InitialLogicSelectsTheFirstMatchingCell)
{
    Texts texts(SheetLines("", kPlain, {"{S(%CL_Mch_Freq[1])}a|{S(%CL_Mch_Dup[1])}b", "{S(%CL_Mch_Freq[2])}a|{S(%CL_Mch_Dup[2])}b"}));
    TestHost host;
    // The third and fourth constructor arguments give a logic and an argument, here CL_Mch_Dup and
    // 2. Building then selects the cell carrying them at (1,1).
    cuiSheet sheet(host, nullptr, LookupLogic("CL_Mch_Dup"), 2, nullptr, "GI_Sheet_T", nullptr);
    sheet.Build();
    EXPECT_EQ(host.grid->Col(), 1);
    EXPECT_EQ(host.grid->Row(), 1);
}

TEST(SheetBuild, RestorePositionBringsTheUserBackAndIsDroppedOutsideTheGrid)
{
    Texts texts(SheetLines("", kPlain, {"{S}a|{S}b", "{S}c|{S}d"}));
    TestHost host;
    cuiSheet sheet(host, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
    sheet.SetRestorePosition(1, 1, 0, 0);
    sheet.Build();
    EXPECT_EQ(host.grid->Col(), 1);
    EXPECT_EQ(host.grid->Row(), 1);

    TestHost host2;
    cuiSheet outside(host2, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
    // (5,9) is outside the 2x2 grid, so the position is dropped and the grid stays at (0,0).
    outside.SetRestorePosition(5, 9, 0, 0);
    outside.Build();
    EXPECT_EQ(host2.grid->Col(), 0);
    EXPECT_EQ(host2.grid->Row(), 0);
}

TEST(SheetBuildDeath, AnEmptyCellBlockIsFatal)
{
    // The Texts are created inside the death statement so that the child process has the store
    // installed. A cell block that holds only its header and "#" ends the program with code 3 and
    // the message given.
    EXPECT_EXIT(
        {
            Texts texts({"#GI_Sheet_T_Style", "", "#GI_Sheet_T_BasicCell", "", "#GI_Sheet_T_Cells", "#"});
            TestHost host;
            cuiSheet sheet(host, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
            sheet.Build();
        },
        ::testing::ExitedWithCode(3), "Illegal Cell assign");
}

TEST(SheetBuildDeath, ACellOutsideTheGridIsFatal)
{
    // Column 2 of a two-column grid and row -1 both end the program with code 3.
    Built b("", kPlain, {"a|b"});
    EXPECT_EXIT((void)b.sheet->CapsuleAt(2, 0), ::testing::ExitedWithCode(3), "Illegal Cell selection");
    EXPECT_EXIT((void)b.sheet->CapsuleAt(0, -1), ::testing::ExitedWithCode(3), "Illegal Cell selection");
}

// The definitions of the English overlay all build, with the row counts they describe.
TEST(SheetBuild, OverlaySheetsBuild)
{
    // This uses the real English overlay with its own store and event manager instead of Texts,
    // and removes both globals once every sheet has been checked.
    cmcGTex store;
    store.AttachOverlay(kOverlayEnglish);
    SetGTex(&store);
    cmcEvMan events;
    SetEvMan(&events);
    struct Case {
        const char* key;
        int32_t rows;
    };
    for (Case c : {Case{"GI_Sheet_MemoryCH", 105}, Case{"GI_Sheet_ScanEdge", 55}, Case{"GI_Sheet_BankName", 29},
                   Case{"GI_Sheet_TVCH", 73}, Case{"GI_Sheet_Auto_MemoryCH", 205}}) {
        // A fresh host for each key, because each build creates its grid inside the host.
        TestHost host;
        cuiSheet sheet(host, nullptr, 0, 0, nullptr, c.key, nullptr);
        sheet.Build();
        EXPECT_EQ(sheet.RowCount(), c.rows) << c.key;
        // The last row of a loop has argument count - 1.
        EXPECT_GE(sheet.FirstSelectableRow(), 1) << c.key;
    }
    SetEvMan(nullptr);
    SetGTex(nullptr);
}

} // namespace
