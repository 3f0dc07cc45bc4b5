// What a built sheet does: movement over selectable cells, keys, activation with its results,
// the repeat delays, framed selection sheets, redraw masks, broadcast events and multi-selection.
#include "tests/sheet/SheetFixture.h"

#include "markup/NameTables.h"
#include "platform/Timers.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

using Cell = std::pair<int32_t, int32_t>;
// Builds one sheet per test with the Built fixture from a style line, a basic-cell line and cell
// rows. It then drives that sheet through SelectCell, MoveSelection, KeyDown, KeyPress, the editor
// calls and the event manager. Results are read back from three places: the grid's current
// (column, row), the RecordingLogic call log, and the host's editor, frame and hide records.
// Parameterised suites carry their inputs in small case structs, and each case's name becomes the
// test's name suffix. The only global state a test changes is the clock in the repeat test, and
// that test installs and removes it itself.
const char* kPlain = "{<~(Font=,,clWindowText,-12,,,)}";

// A movement scenario. Each string in cells is one row, '|' separates its cells and "{S}" marks
// the cells the tests treat as selectable. start and expected are (column, row) pairs, the same
// order SelectCell takes and Current returns.
struct MoveCase {
    const char* name;
    std::vector<std::string> cells;
    bool framed;
    Cell start;
    int32_t dx, dy;
    Cell expected;
};

class Movement : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Movement, LandsOnTheExpectedSelectableCell)
{
    const MoveCase& c = GetParam();
    Built b("", kPlain, c.cells, c.framed);
    b.sheet->SelectCell(c.start.first, c.start.second);
    // This checks that the start cell was accepted, so a wrong result below cannot come from the
    // selection never having been made.
    ASSERT_EQ(b.Current(), c.start);
    b.sheet->MoveSelection(c.dx, c.dy);
    EXPECT_EQ(b.Current(), c.expected);
}

// Traced cases: in DownSearchesSideways, (2,1) below the start is "y", which is not selectable, so
// the move lands on "d" at (1,1). In SidewaysTieTakesTheLowerIndex, "l" at column 0 and "r" at
// column 2 are both one column from the start, and column 0 wins. In PageStepsTenRows, the loop
// makes 30 rows and dy=10 lands on row 10. In OneAxisOnly, dx=1 and dy=1 move only along the
// column axis. Framed sheets wrap at the edge instead of staying.
INSTANTIATE_TEST_SUITE_P(
    Sheet, Movement,
    ::testing::Values(
        MoveCase{"StraightSkipsDecoration", {"{S}a|b|{S}c"}, false, {0, 0}, 1, 0, {2, 0}},
        MoveCase{"DownSearchesSideways", {"{S}a|b|{S}c", "x|{S}d|y", "{S}e|f|g"}, false, {2, 0}, 0, 1, {1, 1}},
        MoveCase{"SidewaysNearestToTheReference", {"{S}a|b|{S}c", "x|{S}d|y", "{S}e|f|g"}, false, {1, 1}, 0, 1, {0, 2}},
        MoveCase{"SidewaysTieTakesTheLowerIndex", {"x|{S}m|y", "{S}l|z|{S}r"}, false, {1, 0}, 0, 1, {0, 1}},
        MoveCase{"RightSearchesFurtherColumns", {"{S}a|b|c", "d|e|{S}f"}, false, {0, 0}, 1, 0, {2, 1}},
        MoveCase{"EdgeStays", {"{S}a|{S}b|{S}c"}, false, {2, 0}, 1, 0, {2, 0}},
        MoveCase{"FramedWrapsRight", {"{S}a|{S}b|{S}c"}, true, {2, 0}, 1, 0, {0, 0}},
        MoveCase{"FramedWrapsUp", {"{S}a", "{S}b", "{S}c"}, true, {0, 0}, 0, -1, {0, 2}},
        MoveCase{"FramedDoesNotSearchSideways", {"{S}a|b", "c|{S}d"}, true, {0, 0}, 0, 1, {0, 0}},
        MoveCase{"OneAxisOnly", {"{S}a|{S}b", "{S}c|{S}d"}, false, {0, 0}, 1, 1, {1, 0}},
        MoveCase{"PageStepsTenRows",
                 {":(LoopFrom 30)", "{S}r", ":(LoopTo)"}, false, {0, 0}, 0, 10, {0, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 0 is fixed and each of the five wide cells is 20 'M's, so selecting column 5 of the
// 600-pixel grid scrolls LeftCol past 1. The ASSERT makes sure this happened before the test
// checks that a long move left stops on the first selectable column and scrolls fully back.
TEST(SheetMovement, ReachingTheFirstSelectableColumnScrollsFullyLeft)
{
    std::string wide = "{SW}MMMMMMMMMMMMMMMMMMMM";
    Built b("(FixedCols=1)", kPlain, {"x|" + wide + "|" + wide + "|" + wide + "|" + wide + "|" + wide});
    b.sheet->SelectCell(5, 0);
    ASSERT_GT(b.Grid().LeftCol(), 1);
    b.sheet->MoveSelection(-10, 0);
    EXPECT_EQ(b.Current(), (Cell{1, 0}));
    EXPECT_EQ(b.Grid().LeftCol(), 1);
}

// A key scenario: key and shift are passed to KeyDown unchanged, and command is the one command
// the logic should receive, with 0 meaning it is not called at all.
struct KeyCase {
    const char* name;
    int key;
    int shift;
    Cell start;
    Cell expected;
    int32_t command; // 0: no activation
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, MoveOrActivate)
{
    const KeyCase& c = GetParam();
    // A 2x2 grid where column 0 is bound to CL_Mch_Freq and column 1 to CL_Mch_Dup, with argument
    // 1 on row 0 and 2 on row 1, so every cell can be activated.
    Built b("", kPlain, {"{S(%CL_Mch_Freq[1])}a|{S(%CL_Mch_Dup[1])}b", "{S(%CL_Mch_Freq[2])}c|{S(%CL_Mch_Dup[2])}d"});
    b.sheet->SelectCell(c.start.first, c.start.second);
    // Every case expects the key to be consumed, including the ones that neither move nor
    // activate.
    EXPECT_TRUE(b.sheet->KeyDown(c.key, c.shift));
    EXPECT_EQ(b.Current(), c.expected);
    if (c.command == 0) {
        EXPECT_TRUE(b.logic.calls.empty());
    } else {
        ASSERT_EQ(b.logic.calls.size(), 1u);
        EXPECT_EQ(b.logic.calls[0].command, c.command);
    }
}

// Right and Left move inside the grid. At the last or first column they activate the current cell
// instead, with the command value the case lists. Ctrl+Down and Home are consumed without moving.
// F5 is written as kF1 + 4.
INSTANTIATE_TEST_SUITE_P(
    Sheet, Keys,
    ::testing::Values(KeyCase{"RightMoves", keys::kRight, 0, {0, 0}, {1, 0}, 0},
                      KeyCase{"RightAtTheLastActivates", keys::kRight, 0, {1, 0}, {1, 0}, 0x2700},
                      KeyCase{"LeftAtTheFirstActivates", keys::kLeft, 0, {0, 1}, {0, 1}, 0x2500},
                      KeyCase{"DownMoves", keys::kDown, 0, {1, 0}, {1, 1}, 0},
                      KeyCase{"CtrlDownIsConsumedOnly", keys::kDown, keys::kCtrl, {1, 0}, {1, 0}, 0},
                      KeyCase{"HomeIsConsumed", keys::kHome, 0, {1, 1}, {1, 1}, 0},
                      KeyCase{"F5Activates", keys::kF1 + 4, 0, {0, 0}, {0, 0}, 0x7400}),
    [](const auto& info) { return std::string(info.param.name); });

// KeyDown of an ordinary letter is not consumed. KeyPress activates the cell with the character
// code itself as the command, and this includes 13.
TEST(SheetKeys, OtherKeysGoOnAndCharactersActivate)
{
    Built b("", kPlain, {"{S(%CL_Mch_Freq[1])}a"});
    EXPECT_FALSE(b.sheet->KeyDown('A', 0));
    b.sheet->KeyPress('7');
    b.sheet->KeyPress(13);
    ASSERT_EQ(b.logic.calls.size(), 2u);
    EXPECT_EQ(b.logic.calls[0].command, '7');
    EXPECT_EQ(b.logic.calls[1].command, 13);
}

// The answer runs on activation. It fills outputText and a selection range and returns OpenEditor,
// and the sheet must pass those three values to the host's editor unchanged.
TEST(SheetActivation, ResultTwoOpensTheEditorWithTheOutputTextAndSelection)
{
    Built b("", kPlain, {"{SWH~(%CL_Mch_Freq[1])}a"});
    b.logic.answer = [](clsSheetCellId& id) {
        id.outputText = "145.5";
        id.selectionStart = 1;
        id.selectionLength = 3;
        return int(cmcCellHandler::OpenEditor);
    };
    b.sheet->KeyPress('1');
    EXPECT_TRUE(b.host.editorShowing);
    EXPECT_EQ(b.host.editorText, "145.5");
    EXPECT_EQ(b.host.editorStart, 1);
    EXPECT_EQ(b.host.editorLength, 3);
}

// Escape hides the editor and makes no call. Enter and the EvCommitEdit event each commit once,
// and they read the text from host.editorText, which the test overwrites to stand for typing. The
// last editor sees only 'A', which is not consumed and does not commit. That leaves exactly two
// calls: "new" on column 1 (Dup) and "y" on column 0 (Freq). Both have command 0 and OriginEdit.
TEST(SheetActivation, EditorCommitsOnEnterAndEventTwentyOneButNotOnEscape)
{
    Built b("", kPlain, {"{SWH(%CL_Mch_Freq[1])}a|{SWH(%CL_Mch_Dup[1])}b"});
    b.sheet->OpenEditor(1, 0, "old", 0, 3);
    ASSERT_TRUE(b.host.editorShowing);
    b.host.editorText = "typed";
    EXPECT_TRUE(b.sheet->EditorKey(keys::kEscape, 0));
    EXPECT_FALSE(b.host.editorShowing);
    EXPECT_TRUE(b.logic.calls.empty());

    b.sheet->OpenEditor(1, 0, "old", 0, 3);
    b.host.editorText = "new";
    EXPECT_TRUE(b.sheet->EditorKey(keys::kEnter, 0));
    b.sheet->OpenEditor(0, 0, "x", 0, 0);
    b.host.editorText = "y";
    b.texts.Events().Send(cuiSheet::EvCommitEdit);
    b.sheet->OpenEditor(1, 0, "x", 0, 0);
    EXPECT_FALSE(b.sheet->EditorKey('A', 0));

    ASSERT_EQ(b.logic.calls.size(), 2u);
    EXPECT_EQ(b.logic.calls[0].origin, clsSheetCellId::OriginEdit);
    EXPECT_EQ(b.logic.calls[0].command, 0);
    EXPECT_EQ(b.logic.calls[0].input, "new");
    EXPECT_EQ(b.logic.calls[0].logic, LookupLogic("CL_Mch_Dup"));
    EXPECT_EQ(b.logic.calls[1].input, "y");
    EXPECT_EQ(b.logic.calls[1].logic, LookupLogic("CL_Mch_Freq"));
}

// The answer names CT_Conv/CL_Mch_Freq argument 2 as the reselect target, so after activating row
// 0 the selection must jump to row 1, which carries that address.
TEST(SheetActivation, ReselectMovesToTheNamedCell)
{
    Built b("", kPlain, {"{S(%CT_Conv.CL_Mch_Freq[1])}a", "{S(%CT_Conv.CL_Mch_Freq[2])}b"});
    b.logic.answer = [](clsSheetCellId& id) {
        id.reselect = 1;
        id.reselectCategory = LookupCategory("CT_Conv");
        id.reselectLogic = LookupLogic("CL_Mch_Freq");
        id.reselectArgument = 2;
        return 0;
    };
    b.sheet->KeyPress('x');
    EXPECT_EQ(b.Current(), (Cell{0, 1}));
}

// A ManualClock starting at 1000 is installed globally and each recorded call is stamped with its
// tick. The answer asks for a repeat command on its first eight passes, so there are nine calls in
// all. The gaps start at 30 and shrink by 6 each time down to 0: 30, 24, 18, 12, 6, 0, 0, 0. The
// inner block destroys the sheet before the clock is removed.
TEST(SheetActivation, RepeatCommandsWaitThirtyThenSixLessEachTime)
{
    platform::ManualClock clock(1000);
    platform::setClock(&clock);
    {
        Built b("", kPlain, {"{S(%CL_Mch_Freq[1])}a"});
        int passes = 0;
        b.logic.answer = [&passes](clsSheetCellId& id) {
            if (++passes < 9)
                id.repeatCommand = 0x2800;
            return 0;
        };
        b.sheet->KeyPress('u');
        ASSERT_EQ(b.logic.calls.size(), 9u);
        std::vector<uint32_t> gaps;
        for (size_t i = 1; i < b.logic.calls.size(); ++i)
            gaps.push_back(b.logic.calls[i].at - b.logic.calls[i - 1].at);
        EXPECT_EQ(gaps, (std::vector<uint32_t>{30, 24, 18, 12, 6, 0, 0, 0}));
        EXPECT_EQ(b.logic.calls[0].command, 'u');
        EXPECT_EQ(b.logic.calls[1].command, 0x2800);
    }
    platform::setClock(nullptr);
}

// The caller's cell is bound to CL_Mch_Dup, and a framed sheet with a caller gets a Raised frame.
// A character key is swallowed: there is no call and no hide. Enter calls the caller's logic with
// OriginChoice and a caller pointer, and hides the owner once.
TEST(SheetActivation, FramedSheetForwardsOnlyEnterAndClicksToItsCaller)
{
    clsSheetCellId caller;
    cmcCellObj callerCell;
    callerCell.logic = LookupLogic("CL_Mch_Dup");
    caller.cell = &callerCell;
    Built b("", kPlain, {"{S(%Flex0[1]:-DUP)}-DUP"}, true, {}, &caller);
    EXPECT_EQ(b.host.frame, cmcSheetHost::Frame::Raised);
    b.sheet->KeyPress('a');
    EXPECT_TRUE(b.logic.calls.empty());
    EXPECT_EQ(b.host.hides, 0);

    b.sheet->KeyPress(13);
    ASSERT_EQ(b.logic.calls.size(), 1u);
    EXPECT_EQ(b.logic.calls[0].logic, callerCell.logic);
    EXPECT_EQ(b.logic.calls[0].origin, clsSheetCellId::OriginChoice);
    EXPECT_NE(b.logic.calls[0].caller, nullptr);
    EXPECT_EQ(b.host.hides, 1);
}

// One mask value, and the cells that RedrawByMask must invalidate for it.
struct MaskCase {
    int32_t mask;
    std::set<Cell> expected;
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, InvalidateTheMatchingCells)
{
    // Row 0 holds six cells. Columns 0 to 2 are CT_Conv with Freq[1], Dup[1] and Freq[2]. Column 3
    // is CT_TvCh with Freq[3]. Column 4 is plain text and column 5 is CT_Conv with no logic. The
    // changed cell is CT_Conv/CL_Mch_Freq/2, which matches column 2 exactly.
    Built b("", kPlain,
            {"{(%CT_Conv.CL_Mch_Freq[1])}|{(%CT_Conv.CL_Mch_Dup[1])}|{(%CT_Conv.CL_Mch_Freq[2])}|"
             "{(%CT_TvCh.CL_Mch_Freq[3])}|plain|{(%CT_Conv.)}"});
    cmcCellObj changed;
    changed.category = LookupCategory("CT_Conv");
    changed.logic = LookupLogic("CL_Mch_Freq");
    changed.argument = 2;
    // Building already invalidated cells, so the record is emptied to count only what the mask
    // selects.
    b.Grid().invalidated.clear();
    b.sheet->RedrawByMask(changed, GetParam().mask);
    EXPECT_EQ(b.Grid().invalidated, GetParam().expected);
}

// For example, bit 2 picks every CT_Conv cell, including column 5, which has no logic. Bit 4 picks
// every CL_Mch_Freq cell in both categories. Bit 1 picks only the exact match at column 2. The
// plain cell (4,0) appears in no case.
INSTANTIATE_TEST_SUITE_P(Sheet, Masks,
                         ::testing::Values(MaskCase{1, {{2, 0}}}, MaskCase{2, {{0, 0}, {1, 0}, {2, 0}, {5, 0}}},
                                           MaskCase{4, {{0, 0}, {2, 0}, {3, 0}}}, MaskCase{8, {{2, 0}}},
                                           MaskCase{16, {{0, 0}, {1, 0}, {2, 0}}},
                                           MaskCase{32, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
                                           MaskCase{64, {{2, 0}, {3, 0}}}, MaskCase{128, {{0, 0}, {1, 0}, {2, 0}}}));

TEST(SheetEvents, BroadcastsRedrawTheCellsOfTheirArgumentOnEveryColumn)
{
    // The basic cell supplies the CT_Conv category for every cell. EvRedrawArgument 2 must hit the
    // argument-2 cells of both logics, and EvRedraw must hit four cells, the same number as the
    // cells that carry a logic.
    Built b("", "{(%CT_Conv.)}",
            {"{(%CL_Mch_Freq[1])}|{(%CL_Mch_Dup[1])}|{(%CL_Mch_Freq[2])}|{(%CL_Mch_Dup[2])}|x"});
    b.Grid().invalidated.clear();
    b.texts.Events().Send(cuiSheet::EvRedrawArgument, 2);
    EXPECT_EQ(b.Grid().invalidated, (std::set<Cell>{{2, 0}, {3, 0}}));
    b.Grid().invalidated.clear();
    b.texts.Events().Send(cuiSheet::EvRedraw);
    EXPECT_EQ(b.Grid().invalidated.size(), 4u);
}

TEST(SheetEvents, AskedForTheCurrentCellTheSheetOfThatGridAnswers)
{
    Built b("", kPlain, {"{S(%CT_Conv.CL_Mch_Freq[7])}a"});
    // An id that is not this sheet's grid gets no answer.
    const cmcEvAns* none = b.texts.Events().Ask(cuiSheet::EvCurrentCell, b.sheet->GridId() + 1000);
    EXPECT_EQ(none, nullptr);
    const cmcEvAns* answer = b.texts.Events().Ask(cuiSheet::EvCurrentCell, b.sheet->GridId());
    ASSERT_NE(answer, nullptr);
    // The answer is five int32 values. Index 1 holds the logic and index 2 the argument of the
    // current cell.
    int32_t record[5] = {};
    ASSERT_EQ(answer->data.size(), sizeof record);
    std::memcpy(record, answer->data.data(), sizeof record);
    EXPECT_EQ(record[1], LookupLogic("CL_Mch_Freq"));
    EXPECT_EQ(record[2], 7);
}

TEST(SheetEvents, MovingAnnouncesTheAddressOfTheNewCell)
{
    Built b("", kPlain, {"{S(%CT_Conv.CL_Mch_Freq[1])}a|{S(%CT_Conv.CL_Mch_Dup[4])}b"});
    std::vector<std::vector<uint8_t>> seen;
    // Copies the payload of each EvSelected event into the vector passed as context.
    auto listener = [](void* context, const cmcEvent& e) {
        if (e.id == cuiSheet::EvSelected)
            static_cast<std::vector<std::vector<uint8_t>>*>(context)->push_back(e.payload);
    };
    b.texts.Events().Register(listener, &seen);
    // Running the queue here drains the events left over from building, so that after the clear
    // only the move's event remains.
    b.texts.Events().RunQueue();
    seen.clear();
    b.sheet->MoveSelection(1, 0);
    b.texts.Events().RunQueue();
    // seen is destroyed before b, so the listener is unregistered while its context is still
    // alive.
    b.texts.Events().Unregister(listener, &seen);
    ASSERT_EQ(seen.size(), 1u);
    int32_t address[3] = {};
    ASSERT_EQ(seen[0].size(), sizeof address);
    // The payload is three int32 values: the category, logic and argument of the cell the
    // selection moved onto, here CT_Conv/CL_Mch_Dup/4.
    std::memcpy(address, seen[0].data(), sizeof address);
    EXPECT_EQ(address[0], LookupCategory("CT_Conv"));
    EXPECT_EQ(address[1], LookupLogic("CL_Mch_Dup"));
    EXPECT_EQ(address[2], 4);
}

// Collects the (column, row) of every capsule whose marks contain bit. The loops stay inside
// RowCount and ColCount because CapsuleAt exits the program for cells outside the grid.
std::set<Cell> marked(cuiSheet& sheet, uint8_t bit)
{
    std::set<Cell> cells;
    for (int32_t r = 0; r < sheet.RowCount(); ++r)
        for (int32_t c = 0; c < sheet.ColCount(); ++c)
            if (sheet.CapsuleAt(c, r).marks & bit)
                cells.insert({c, r});
    return cells;
}

TEST(SheetMultiSelection, ShiftExtendsARectangleOfSelectableCellsAndAPlainMoveClearsIt)
{
    // Selection starts at (0,0). Shift+Down then Shift+Right spans (0,0) to (1,1), and Shift+Up
    // shrinks it to row 0. A plain Down then moves from (1,0) to (1,1) and leaves only that cell
    // marked, yet no multi-selection is reported. Cell mode never sets kRowMark.
    Built b("(MultiSelect=Cell)", kPlain, {"{S}a|{S}b|c|{S}d", "{S}e|{S}f|g|{S}h", "{S}i|{S}j|k|{S}l"});
    b.sheet->KeyDown(keys::kDown, keys::kShift);
    b.sheet->KeyDown(keys::kRight, keys::kShift);
    EXPECT_EQ(marked(*b.sheet, cmcCellCapsule::kMarked), (std::set<Cell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_TRUE(b.sheet->MultiSelectionPresent());
    // Shrinking unmarks what fell out of the rectangle.
    b.sheet->KeyDown(keys::kUp, keys::kShift);
    EXPECT_EQ(marked(*b.sheet, cmcCellCapsule::kMarked), (std::set<Cell>{{0, 0}, {1, 0}}));
    b.sheet->KeyDown(keys::kDown, 0);
    EXPECT_EQ(marked(*b.sheet, cmcCellCapsule::kMarked), (std::set<Cell>{{1, 1}}));
    EXPECT_FALSE(b.sheet->MultiSelectionPresent());
    EXPECT_TRUE(marked(*b.sheet, cmcCellCapsule::kRowMark).empty());
}

TEST(SheetMultiSelection, LineModeMarksWholeRowsBeyondTheFixedColumns)
{
    // Column 0 is fixed, so the first current cell is (1,0). Shift+Down marks rows 0 and 1, but
    // only in columns 1 and 2. A plain move clears all row marks.
    Built b("(MultiSelect=Line)(FixedCols=1)", kPlain, {"x|{S}a|{S}b", "y|{S}c|{S}d", "z|{S}e|{S}f"});
    ASSERT_EQ(b.Current(), (Cell{1, 0}));
    b.sheet->KeyDown(keys::kDown, keys::kShift);
    EXPECT_EQ(marked(*b.sheet, cmcCellCapsule::kRowMark), (std::set<Cell>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    b.sheet->KeyDown(keys::kDown, 0);
    EXPECT_TRUE(marked(*b.sheet, cmcCellCapsule::kRowMark).empty());
}

TEST(SheetDisplay, BoundCellsShowWhatThePendingLogicGives)
{
    // With no sheet involved, the pending logic's Display answer for a cell with logic 122 is that
    // number followed by " *Yet*".
    cmcPendingCellLogic pending;
    cmcCellObj cell;
    cell.logic = 122;
    clsSheetCellId id;
    id.cell = &cell;
    pending.Dispatch(id, cmcCellHandler::Display);
    EXPECT_EQ(id.outputText, "122 *Yet*");
}

} // namespace
