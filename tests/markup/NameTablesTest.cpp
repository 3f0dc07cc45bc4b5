/*
 * Checks the fixed numbering of logic and category names, the round trip between names and
 * numbers, the exact-name colour table, and the exit with code 3 and the offending name for
 * unknown names. Each number is the name's position in its list.
 */
#include "markup/NameTables.h"

#include <gtest/gtest.h>

TEST(NameTables, NumbersNamesByTheirPlaceInTheLists)
{
    struct Case {
        const char* name;
        int32_t number;
    };
    for (const Case& c : {Case{"CL_Null", 0}, Case{"Flex0", 1}, Case{"CL_FlexMarking", 4},
                          Case{"CL_EeDebugWin_Adr", 35}, Case{"CL_EeDebugWin_9", 45}, Case{"CL_EeDebugWin_A", 46},
                          Case{"CL_EeDebugWin_F", 51}, Case{"CallSheet", 52}, Case{"CL_Check_MemoryCHS", 63},
                          Case{"CL_Check_BankCHA", 64}, Case{"CL_Check_BankCHZ", 89}, Case{"CL_Check_PreSetCH", 92},
                          Case{"CL_PMenu_Edit", 103}, Case{"CL_PMenu_Insert", 111},
                          Case{"CL_Misc_ChNo_0Base", 113}, Case{"CL_Bank_Name", 120}, Case{"CL_Mch_Freq", 122},
                          Case{"CL_Mch_Scan_Skip", 136}, Case{"CL_Recording_Name", 158},
                          Case{"CL_Common_REC_Quality", 161}, Case{"CL_Common_Attenuator", 198},
                          Case{"CL_Menu_Edit_Undo", 199}, Case{"CL_Menu_Edit_Redo", 200},
                          Case{"CL_Menu_Option_Verify", 202}})
        EXPECT_EQ(LookupLogic(c.name), c.number) << c.name;

    // Every number below kLogicCount maps to a name that looks up to the same number, so the list
    // has no duplicates or gaps.
    for (int32_t i = 0; i < kLogicCount; ++i)
        ASSERT_EQ(LookupLogic(LogicName(i)), i) << LogicName(i);
    for (int32_t i = 0; i < kCategoryCount; ++i)
        ASSERT_EQ(LookupCategory(CategoryName(i)), i);
    // Categories are matched with their exact case, so "CT_PreSetCh" is the expected spelling.
    EXPECT_EQ(LookupCategory("CT_PreSetCh"), 6);
}

TEST(NameTables, EmptyNamesMeanNoneAndNumbersOutsideHaveNoName)
{
    // An empty name stands for "none" and returns the position just past the named entries.
    // Numbers outside the list have the empty name.
    EXPECT_EQ(LookupCategory(""), 7);
    EXPECT_EQ(LookupLogic(""), kLogicCount);
    EXPECT_EQ(LogicName(kLogicCount), "");
    EXPECT_EQ(LogicName(-1), "");
    EXPECT_EQ(CategoryName(7), "");
}

TEST(NameTables, ColoursByExactName)
{
    struct Case {
        const char* name;
        uint32_t value;
    };
    for (const Case& c : {Case{"clAqua", 0x00FFFF00}, Case{"clRed", 0x000000FF}, Case{"clYellow", 0x0000FFFF},
                          Case{"clBackground", 0x80000001}, Case{"clWindow", 0x80000005},
                          Case{"clHightlightText", 0x8000000E}, Case{"clBtnHighlight", 0x80000014}}) {
        // The output is seeded with 1, so a failed parse can be shown to leave it untouched.
        uint32_t colour = 1;
        EXPECT_TRUE(ParseColor(c.name, colour)) << c.name;
        EXPECT_EQ(colour, c.value) << c.name;
    }
    // Matching is exact: a different case, the differently spelled "clHighlightText", an empty
    // string, a hex literal and a trailing space are all refused.
    for (const char* wrong : {"clred", "clHighlightText", "", "0x000000FF", "clRed "}) {
        uint32_t colour = 1;
        EXPECT_FALSE(ParseColor(wrong, colour)) << wrong;
        EXPECT_EQ(colour, 1u) << wrong;
    }
}

TEST(NameTablesDeathTest, UnknownNamesStopTheProgramNamingThem)
{
    // The message gives a fixed line, then the unknown name in quotes on the next line.
    EXPECT_EXIT((void)LookupLogic("CL_Mch_Frequency"), ::testing::ExitedWithCode(3),
                "Cannot use the specified cell\\.\n'CL_Mch_Frequency'");
    EXPECT_EXIT((void)LookupCategory("CT_Bank"), ::testing::ExitedWithCode(3),
                "Cannot use the specified category\\.\n'CT_Bank'");
    // The two lists share a dictionary, but a name of one is not a name of the other.
    EXPECT_EXIT((void)LookupCategory("CL_Null"), ::testing::ExitedWithCode(3), "specified category");
    EXPECT_EXIT((void)LookupLogic("CT_Conv"), ::testing::ExitedWithCode(3), "specified cell");
}
