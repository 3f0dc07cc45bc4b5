/*
 * Checks how cmcFCache reads the selectable cells of a sheet block from the global text store. It
 * turns a stored value into its caption, steps to the next or previous choice, and builds its
 * table once per pair of sheet and logic. Each test creates FixtureTexts before the cache, so the
 * sheet lines are installed before any lookup. The same sheetLines() fixture serves every test,
 * and its existing comment describes the grid's column layout.
 */
#include "markup/cmcFCache.h"
#include "markup/NameTables.h"
#include "tests/markup/FixtureTexts.h"

#include <gtest/gtest.h>

using markuptest::FixtureTexts;

namespace {

// Columns: 0 holds 20, 0, 10 (top to bottom), 2 holds 5 and 30. Value 0 has an empty short
// text, 5 and 10 none (their display text counts).
std::vector<std::string> sheetLines()
{
    return {
        "#GI_Sheet_Sel_Grid_Cells",
        "{S(%Flex0[20]:Twenty)}20|{(%CL_Null)}x|{S(%Flex0[5])}Five",
        "{S(%Flex0[0]:)}Zero|y|{S(%Flex0[30]:Thirty)}\t",
        ":(LoopFrom 3)",
        "{S(%Flex0[10])}Ten|{(%CL_Mch_Freq[10])}",
        "#",
        "",
        "#GI_Sheet_Sel_Chars_Cells",
        "{(@ch0=16)}Hint",
        "{($Tchr)}A|{($Tchr)}B",
        "{($Tchr)}C",
        "#CellModel_Tchr",
        "{S^-WHB(%Flex0[@ch0])(@ch0++)(Font=,,,%180,,,)}",
        "#End_Of_Ovl",
    };
}

// The number LookupLogic gives "Flex0", which is the binding of the grid's choice cells. The tests
// pass it as a constant instead of looking it up.
const int32_t kFlex0 = 1;

} // namespace

TEST(cmcFCache, TextOfFindsTheChoiceOrSaysError)
{
    FixtureTexts texts(sheetLines());
    cmcFCache cache;
    struct Case {
        int32_t value;
        const char* text;
    };
    // 20 shows its short text "Twenty" rather than its display text "20", and 0's empty short text
    // yields "". 5 and 10 have no short text, so they fall back to "Five" and "Ten". Values that
    // no cell holds, including 7, which lies between two real choices, all give "error".
    for (const Case& c : {Case{0, ""}, Case{5, "Five"}, Case{10, "Ten"}, Case{20, "Twenty"}, Case{30, "Thirty"},
                          Case{-1, "error"}, Case{7, "error"}, Case{31, "error"}})
        EXPECT_EQ(cache.TextOf("GI_Sheet_Sel_Grid", kFlex0, c.value), c.text) << c.value;
    // A logic with no cell in the sheet gives "error". CL_Mch_Freq[10] does exist, but its cell
    // has no text, so its caption is empty.
    EXPECT_EQ(cache.TextOf("GI_Sheet_Sel_Grid", LookupLogic("CL_Mch_Dup"), 0), "error");
    EXPECT_EQ(cache.TextOf("GI_Sheet_Sel_Grid", LookupLogic("CL_Mch_Freq"), 10), "");
}

TEST(cmcFCache, StepsColumnByColumnAndWrapsAround)
{
    FixtureTexts texts(sheetLines());
    cmcFCache cache;
    struct Case {
        int32_t value;
        int32_t delta;
        bool found;
        int32_t result;
    };
    // Stepping runs down column 0 and then down column 2: 20→0→10→5→30, then wraps back to 20. A
    // delta of -1 walks the same ring backwards, so 20→30. An unknown value such as 7 is reported
    // as not found and lands on the first choice, 20, in either direction.
    for (const Case& c : {Case{20, 1, true, 0}, Case{0, 1, true, 10}, Case{10, 1, true, 5}, Case{5, 1, true, 30},
                          Case{30, 1, true, 20}, Case{20, -1, true, 30}, Case{5, -1, true, 10},
                          Case{7, 1, false, 20}, Case{7, -1, false, 20}}) {
        cmcFCache::StepResult step = cache.Step("GI_Sheet_Sel_Grid", kFlex0, c.value, c.delta);
        EXPECT_EQ(step.found, c.found) << c.value << " " << c.delta;
        EXPECT_EQ(step.value, c.result) << c.value << " " << c.delta;
    }
    // When the logic has no choices at all, the step is reported as not found and the value passed
    // in, 4, comes back unchanged.
    cmcFCache::StepResult none = cache.Step("GI_Sheet_Sel_Grid", LookupLogic("CL_Mch_Dup"), 4, 1);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.value, 4);
}

TEST(cmcFCache, BuildsEachSheetAndLogicOnce)
{
    FixtureTexts texts(sheetLines());
    cmcFCache cache;
    (void)cache.TextOf("GI_Sheet_Sel_Grid", kFlex0, 5);
    (void)cache.TextOf("GI_Sheet_Sel_Grid", kFlex0, 20);
    (void)cache.Step("GI_Sheet_Sel_Grid", kFlex0, 20, 1);
    // Two TextOf calls and one Step on the same sheet and Flex0 share a single build.
    EXPECT_EQ(cache.BuildCount(), 1);
    (void)cache.TextOf("GI_Sheet_Sel_Grid", 0, 0);
    EXPECT_EQ(cache.BuildCount(), 2);

    // Choices returns the cached entry, so the build count stays at 2.
    const cmcFCache::Entry& entry = cache.Choices("GI_Sheet_Sel_Grid", kFlex0);
    EXPECT_EQ(cache.BuildCount(), 2);
    EXPECT_EQ(entry.lastLine, 4);
    EXPECT_EQ(entry.widestLine, 3);
    ASSERT_EQ(entry.byValue.size(), 5u);
    // byValue is ordered by value (0, 5, 10, 20, 30), so index 1 is 5, found in row 0 at cell 2.
    EXPECT_EQ(entry.byValue[1].line, 0);
    EXPECT_EQ(entry.byValue[1].cell, 2);
}

TEST(cmcFCache, VariablesRunThroughTheWholeBlock)
{
    FixtureTexts texts(sheetLines());
    cmcFCache cache;
    // The hint line sets @ch0 to 16, and each CellModel_Tchr cell reads it and then increments it.
    // So A, B and C get 16, 17 and 18 even though they sit on different lines.
    EXPECT_EQ(cache.TextOf("GI_Sheet_Sel_Chars", kFlex0, 16), "A");
    EXPECT_EQ(cache.TextOf("GI_Sheet_Sel_Chars", kFlex0, 18), "C");
    // C (18) is the last cell of column 0, so the next step moves to column 1 and reaches B (17).
    EXPECT_EQ(cache.Step("GI_Sheet_Sel_Chars", kFlex0, 18, 1).value, 17); // column 1 after column 0
}
