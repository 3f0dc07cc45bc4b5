/*
 * Exercises the cell markup parser. SplitCell cuts a row at unescaped '|' separators and fills a
 * cmcCellObj from brace groups, text and escapes, while the free functions cover fonts, sheet
 * calls, directive lines and loop counts. Most tests install the model lines below through
 * FixtureTexts, so a '$Name' reference resolves to the line after '#CellModel_Name'. Tests that
 * use variables pass a cmcVariables array, which the parser reads and updates while it parses. The
 * death test requires each faulty definition to end the process with exit code 3 and a matching
 * message.
 */
#include "markup/CellParser.h"
#include "markup/FormFont.h"
#include "markup/NameTables.h"
#include "tests/markup/FixtureTexts.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

using markuptest::FixtureTexts;

namespace {

// Models as the definitions have them, plus a few that exist only to be tested.
std::vector<std::string> modelLines()
{
    // Each '#CellModel_X' heading is followed by its definition line. Nested refers to eWh and
    // LoopA/LoopB refer to each other, so model references and cycles get exercised. '#End_Of_Ovl'
    // closes the list.
    return {
        "#CellModel_Basic",
        "<-(Color=clWindow)(Font=DEFAULT_CHARSET,,clWindowText,-17,,,)(PopupMenu=GI_PMenu_Edit)",
        "#CellModel_bMn",
        "<~WH(Color=clMenu)(PopupMenu=)",
        "#CellModel_iChN",
        ">-WHB(Color=clOlive)(Font=,,clWhite,,,fsBold,)",
        "#CellModel_ciDat",
        "<~WHB(Font=,,,16,,,)",
        "#CellModel_eWh",
        "S<_WHB",
        "#CellModel_Tchr",
        "{S^-WHB(%Flex0[@ch0])(@ch0++)(Font=,,,%180,,,)}",
        "#CellModel_Nested",
        "($eWh)^(Color=clRed)",
        "#CellModel_LoopA",
        "($LoopB)",
        "#CellModel_LoopB",
        "($LoopA)",
        "#GI_Form_Main_BasicCell",
        "{($Basic)}",
        "#End_Of_Ovl",
    };
}

// Parses only the first cell of the row into a fresh object and throws away the remainder. With a
// null variables pointer, any variable use in the cell is fatal, as the death test shows.
cmcCellObj parse(std::string_view row, cmcVariables* variables = nullptr, const cmcCellObj* parent = nullptr)
{
    cmcCellObj cell;
    SplitCell(row, cell, variables, parent);
    return cell;
}

// Walks a whole row, sharing one variables array and one cell object, and records each cell's
// text, with a missing text recorded as "". The loop stops when SplitCell returns no remainder, so
// an empty row still yields one cell and a trailing '|' yields a final empty one.
std::vector<std::string> cellTexts(std::string_view row)
{
    std::vector<std::string> texts;
    cmcVariables variables{};
    cmcCellObj cell;
    std::optional<std::string_view> rest = row;
    do {
        // Reusing the object is fine because SplitCell resets it each time; the middle cell of
        // "a||b" comes out empty rather than keeping "a".
        rest = SplitCell(*rest, cell, &variables, nullptr);
        texts.push_back(cell.text.value_or(""));
    } while (rest);
    return texts;
}

// A parent built only from the Basic model, whose font (charset 1, height -17) the Font cases
// apply against.
cmcCellObj basicCell()
{
    return parse("{($Basic)}");
}

} // namespace

// CountCells must agree with the number of pieces SplitCell produces. In '{(Color=clRed)|}x' the
// '|' ends the cell even inside an open brace group, and the stray '}' that starts the next cell
// is skipped, leaving 'x'.
TEST(SplitCell, CutsRowsAtUnescapedSeparators)
{
    struct Case {
        const char* row;
        std::vector<std::string> cells;
    };
    for (const Case& c : {
             Case{"", {""}},
             Case{"|", {"", ""}},
             Case{"a||b", {"a", "", "b"}},
             Case{"|a|", {"", "a", ""}},
             Case{"a\\|b|c", {"a|b", "c"}},
             Case{"a\\\\|b", {"a\\", "b"}},
             Case{"{(Color=clRed)|}x", {"", "x"}},
             Case{"{(@ch0++)}", {""}},
         }) {
        EXPECT_EQ(cellTexts(c.row), c.cells) << c.row;
        EXPECT_EQ(CountCells(c.row), int(c.cells.size())) << c.row;
    }
}

// CountOnly only finds where the cell ends. The increment is not applied, and the unknown CL_Nope
// does not end the program as it does when parsing. The cell also keeps no text or logic.
TEST(SplitCell, CountOnlyNeitherParsesNorTouchesVariables)
{
    cmcVariables variables{};
    cmcCellObj cell;
    auto rest = SplitCell("{(@ch0++)(%CL_Nope)}x|y", cell, &variables, nullptr, SplitMode::CountOnly);
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, "y");
    EXPECT_EQ(variables[0], 0);
    EXPECT_FALSE(cell.text);
    EXPECT_EQ(cell.logic, cmcCellObj::kNoLogic);
}

// Text runs before, between and after groups are joined, and later groups add to what earlier ones
// set. The second parse shows that a surplus '}' after a closed group is skipped rather than
// becoming text.
TEST(SplitCell, MixesAttributeGroupsAndTextInAnyOrder)
{
    FixtureTexts texts(modelLines());
    cmcCellObj cell = parse("A{S}B{(Color=clRed)}C{>");
    EXPECT_EQ(cell.text, "ABC");
    EXPECT_TRUE(cell.Selectable());
    EXPECT_EQ(cell.color, 0x000000FFu);
    EXPECT_EQ(cell.HorizontalAlign(), cmcCellObj::Right); // an unclosed group runs to the end

    cmcVariables variables{};
    cmcCellObj stray = parse("{($iChN)^!B(@ch0=0)}}CH", &variables);
    EXPECT_EQ(stray.text, "CH");
}

// The child's row is empty, so all it has comes from the reset against the parent. Category, state
// flags, Flag2 and image index are copied. Font, popup menu and text stay empty on the child, and
// EffectiveFont and EffectivePopupMenu then yield the parent's values.
TEST(SplitCell, ResetsFromTheParentButKeepsFontAndPopupInherited)
{
    FixtureTexts texts(modelLines());
    cmcCellObj parent = parse("{($Basic)(%CT_Conv.)S(ImageIndex=4)(Flag2=1)}sample");
    cmcCellObj child = parse("", nullptr, &parent);
    EXPECT_EQ(child.parent, &parent);
    EXPECT_EQ(child.category, 2);
    EXPECT_TRUE(child.Selectable());
    EXPECT_TRUE(child.Flag(2));
    EXPECT_EQ(child.imageIndex, 4);
    EXPECT_FALSE(child.font);
    EXPECT_FALSE(child.popupMenu);
    EXPECT_FALSE(child.text); // the own, empty text part replaces the parent's
    ASSERT_NE(EffectiveFont(child), nullptr);
    EXPECT_EQ(EffectiveFont(child)->height, -17);
    EXPECT_EQ(EffectivePopupMenu(child), "GI_PMenu_Edit");

    // Without a parent the reset gives category 7, no logic, argument 0, image index -1, colour
    // 0x80000005, clear flag bytes, and no font, logic text or popup menu.
    cmcCellObj fresh = parse("");
    EXPECT_EQ(fresh.category, 7);
    EXPECT_EQ(fresh.logic, cmcCellObj::kNoLogic);
    EXPECT_EQ(fresh.argument, 0);
    EXPECT_EQ(fresh.imageIndex, -1);
    EXPECT_EQ(fresh.color, 0x80000005u);
    EXPECT_EQ(fresh.layout | fresh.state | fresh.moreFlags, 0);
    EXPECT_FALSE(fresh.font || fresh.logicText || fresh.popupMenu);
}

// Flags and items act left to right. The header takes '>' (right) and '-' (middle) from iChN. Then
// '^' replaces right with centre, '!B' clears the model's bottom rule, and '@ch0=0' overwrites 55.
// In the title, ciDat's '(Font=,,,16,,,)' sets height 16, and the later Font item changes only
// colour and style.
TEST(Attributes, FlagsAndItemsActInReadingOrder)
{
    FixtureTexts texts(modelLines());
    cmcVariables variables{};
    variables[0] = 55;
    cmcCellObj header = parse("{($iChN)^!B(@ch0=0)}CH", &variables);
    EXPECT_EQ(header.HorizontalAlign(), cmcCellObj::Centre);
    EXPECT_EQ(header.VerticalAlign(), cmcCellObj::Middle);
    EXPECT_FALSE(header.Has(cmcCellObj::kBottomRule));
    EXPECT_TRUE(header.Has(cmcCellObj::kWiden) && header.Has(cmcCellObj::kHeighten));
    EXPECT_EQ(variables[0], 0);
    EXPECT_EQ(header.text, "CH");

    cmcCellObj title = parse("{($ciDat)!W!B(Color=clTeal)(Font=,,clWhite,,,fsBold,)}");
    EXPECT_FALSE(title.Has(cmcCellObj::kWiden));
    EXPECT_FALSE(title.Has(cmcCellObj::kBottomRule));
    EXPECT_TRUE(title.Has(cmcCellObj::kHeighten));
    EXPECT_EQ(title.color, 0x00808000u);
    ASSERT_TRUE(title.font);
    EXPECT_EQ(title.font->color, 0x00FFFFFFu);
    EXPECT_EQ(title.font->height, 16);
    EXPECT_EQ(title.font->style, cmcFont::Bold);

    // Nested pulls in eWh ('<' left, '_' bottom, 'S') and then its own '^' changes only the
    // horizontal alignment to centre, keeping bottom and adding its red colour.
    cmcCellObj nested = parse("{($Nested)}");
    EXPECT_TRUE(nested.Selectable());
    EXPECT_EQ(nested.HorizontalAlign(), cmcCellObj::Centre);
    EXPECT_EQ(nested.VerticalAlign(), cmcCellObj::Bottom);
    EXPECT_EQ(nested.color, 0x000000FFu);
}

// Horizontal alignment is '<', '^', '>' for 0, 1, 2, and vertical is '~', '-', '_' for 0, 4, 8, so
// '{^-}' gives 0x05 and '{>_}' gives 0x0A. W, H, B and '+' together fill 0xF0. S and T are state
// bits 1 and 2. Spaces, tabs and unknown letters in a group set nothing.
TEST(Attributes, FlagCharactersNegationAndEscapes)
{
    struct Case {
        const char* cell;
        uint8_t layout;
        uint8_t state;
    };
    for (const Case& c : {
             Case{"{<~}", 0x00, 0}, Case{"{^-}", 0x05, 0}, Case{"{>_}", 0x0A, 0},
             Case{"{!>!_}", 0x0A, 0}, // alignment ignores negation
             Case{"{WHB+}", 0xF0, 0}, Case{"{WHB+!W!H!B!+}", 0x00, 0}, Case{"{ST}", 0, 3},
             Case{"{ST!S}", 0, 2}, Case{"{!xS}", 0, 1}, // '!' spends itself on the next character
             Case{"{\\S}", 0, 0},                     // made inert
             Case{"{(x)S}", 0, 1}, Case{"{((S)}", 0, 0}, // flags inside an item have no effect
             Case{"{S(Color=clRed}", 0, 1},                // an open item is dropped
             Case{"{ \tZ{}", 0, 0},
         }) {
        cmcCellObj cell = parse(c.cell);
        EXPECT_EQ(cell.layout, c.layout) << c.cell;
        EXPECT_EQ(cell.state, c.state) << c.cell;
    }
    EXPECT_EQ(parse("{S(Color=clRed}").color, cmcCellObj::kDefaultColor);
    EXPECT_EQ(parse("{(Color=clRed\\)x)(Color=clBlue)}").color, 0x00FF0000u); // "\)" does not end the item
}

// Only exact keywords act. A space before '=', a misspelt key, a missing '=' or a value out of
// range such as Flag8 or Flag3=2 leaves the cell unchanged, and any other parenthesised text is a
// remark. Flag0 to Flag5 map to state bits from 0x04 up to 0x80, and Flag7 maps to moreFlags 0x02.
// clNone keeps the default colour.
TEST(Attributes, ItemsByKeyword)
{
    struct Case {
        const char* cell;
        int32_t imageIndex;
        uint8_t state;
        uint8_t moreFlags;
        uint32_t color;
    };
    constexpr uint32_t kDef = cmcCellObj::kDefaultColor;
    for (const Case& c : {
             Case{"{(ImageIndex=5)}", 5, 0, 0, kDef},
             Case{"{(ImageIndexOf=7)}", 7, 0, 0, kDef},
             Case{"{(ImageIndex)}", -1, 0, 0, kDef},
             Case{"{(Flag0=1)}", -1, 0x04, 0, kDef},
             Case{"{(Flag5=1)}", -1, 0x80, 0, kDef},
             Case{"{(Flag7=1)}", -1, 0, 0x02, kDef},
             Case{"{(Flag6=1)(Flag6=0)}", -1, 0, 0, kDef},
             Case{"{(Flag8=1)}", -1, 0, 0, kDef},
             Case{"{(Flag3=2)}", -1, 0, 0, kDef},
             Case{"{(Flag3 =1)}", -1, 0, 0, kDef},
             Case{"{(Colour=clRed)}", -1, 0, 0, kDef},
             Case{"{(Color=clNone)}", -1, 0, 0, kDef},
             Case{"{(Color clRed)}", -1, 0, 0, kDef},
             Case{"{(ColorOf=clLime)}", -1, 0, 0, 0x0000FF00},
             Case{"{(a remark, ignored)}", -1, 0, 0, kDef},
         }) {
        cmcCellObj cell = parse(c.cell);
        EXPECT_EQ(cell.imageIndex, c.imageIndex) << c.cell;
        EXPECT_EQ(cell.state, c.state) << c.cell;
        EXPECT_EQ(cell.moreFlags, c.moreFlags) << c.cell;
        EXPECT_EQ(cell.color, c.color) << c.cell;
    }
}

// A child's own PopupMenu item overrides the inherited name, but an empty '(PopupMenu=)' on a
// child leaves the parent's name showing through. Within one cell, bMn's empty item clears the
// name Basic set earlier, so the effective menu is "" and a child of that cell inherits "".
TEST(Attributes, PopupMenuNamesAreInheritedUnlessSet)
{
    FixtureTexts texts(modelLines());
    cmcCellObj sheetBasic = parse("{($Basic)(PopupMenu=GI_PMenu_Channel_NO_TX)}");
    EXPECT_EQ(EffectivePopupMenu(parse("", nullptr, &sheetBasic)), "GI_PMenu_Channel_NO_TX");
    EXPECT_EQ(EffectivePopupMenu(parse("{(PopupMenu=GI_PMenu_CopyOnly)}", nullptr, &sheetBasic)),
              "GI_PMenu_CopyOnly");
    EXPECT_EQ(EffectivePopupMenu(parse("{(PopupMenu=)}", nullptr, &sheetBasic)), "GI_PMenu_Channel_NO_TX");

    cmcCellObj selectionBasic = parse("{($Basic)($bMn)}");
    EXPECT_EQ(EffectivePopupMenu(selectionBasic), "");
    EXPECT_EQ(EffectivePopupMenu(parse("{S}", nullptr, &selectionBasic)), "");
}

// A '%' binding sets category, logic id, a bracketed argument and ':' logic text. Naming only a
// cell keeps category 7, and naming only a category leaves kNoLogic. A missing ']' still takes the
// number, '\.' and '\:' escape inside the text, and a bare ':' gives an empty but present logic
// text.
TEST(Binding, SetsCategoryLogicArgumentAndText)
{
    struct Case {
        const char* cell;
        int32_t category;
        int32_t logic;
        int32_t argument;
        std::optional<std::string> logicText;
    };
    for (const Case& c : {
             Case{"{(%CT_Conv.)}", 2, cmcCellObj::kNoLogic, 0, {}},
             Case{"{(%CT_Null.CL_Misc_QuarterPillar)}", 0, 115, 0, {}},
             Case{"{(%.CL_Null)}", 7, 0, 0, {}},
             Case{"{(%CL_Menu_File_New:Ctrl+N)}", 7, 5, 0, "Ctrl+N"},
             Case{"{(%CL_Menu_View_FontSize[60])}", 7, 16, 60, {}},
             Case{"{(%CL_Menu_View_FontSize[-3])}", 7, 16, -3, {}},
             Case{"{(%Flex0[0]:)}", 7, 1, 0, ""},
             Case{"{(%Flex0[2]:+DUP)}", 7, 1, 2, "+DUP"},
             Case{"{(%Flex0[7)}", 7, 1, 7, {}},
             Case{"{(%CallSheet:[St_ColCut]GI_Sheet_MemoryCH,0,100)}", 7, 52, 0,
                  "[St_ColCut]GI_Sheet_MemoryCH,0,100"},
             Case{"{(%CallSheet:a\\\\b\\:c\\)d)}", 7, 52, 0, "a\\b:c)d"},
             Case{"{(%CL_Menu_File_New:Ctrl\\.N)}", 7, 5, 0, "Ctrl.N"},
             Case{"{(%CT_PopupMenu.CL_PMenu_NoItem)}", 1, 102, 0, {}},
         }) {
        cmcCellObj cell = parse(c.cell);
        EXPECT_EQ(cell.category, c.category) << c.cell;
        EXPECT_EQ(cell.logic, c.logic) << c.cell;
        EXPECT_EQ(cell.argument, c.argument) << c.cell;
        EXPECT_EQ(cell.logicText, c.logicText) << c.cell;
    }
}

// '@chN' arguments are evaluated during parsing, and the cell keeps no pointer to the variables.
// The third cell therefore sees the second cell's increment: 42, then 0 for the cell without a
// binding, then 43. Tchr reads @ch0 as its Flex0 argument before its own '(@ch0++)', giving 16 and
// leaving 17.
TEST(Binding, ReadsVariablesAtParseTime)
{
    FixtureTexts texts(modelLines());
    cmcVariables variables{};
    variables[0] = 42;
    std::optional<std::string_view> rest = "{(%CL_Mch_Freq[@ch0])}|{(@ch0++)}|{(%CL_Mch_Dup[@ch0])}";
    std::vector<int32_t> arguments;
    cmcCellObj cell;
    while (rest) {
        rest = SplitCell(*rest, cell, &variables, nullptr);
        arguments.push_back(cell.argument);
        EXPECT_EQ(cell.variables, nullptr);
    }
    EXPECT_EQ(arguments, (std::vector<int32_t>{42, 0, 43}));

    variables[0] = 16;
    cmcCellObj character = parse("{($Tchr)}", &variables);
    EXPECT_EQ(character.logic, 1);
    EXPECT_EQ(character.argument, 16);
    EXPECT_EQ(variables[0], 17);
}

// '=' accepts spaces, tabs and negative numbers, and each '++' item adds one. A bare name, '--' or
// an empty '=' leaves the starting 5.
TEST(Variables, SetAndIncrement)
{
    struct Case {
        const char* cell;
        int32_t variable3;
    };
    for (const Case& c : {Case{"{(@ch3=1000)}", 1000}, Case{"{(@ch3 = \t12)}", 12}, Case{"{(@ch3=-4)}", -4},
                          Case{"{(@ch3++)}", 6}, Case{"{(@ch3++)(@ch3++)}", 7}, Case{"{(@ch3)}", 5},
                          Case{"{(@ch3--)}", 5}, Case{"{(@ch3=)}", 5}}) {
        cmcVariables variables{};
        variables[3] = 5;
        parse(c.cell, &variables);
        EXPECT_EQ(variables[3], c.variable3) << c.cell;
    }
}

// '\_' is a space, '\n' and '\N' are newlines, and '\(expr)' inserts the value of a variable
// expression: 995+5 gives "1000", while -1234567 shows only as "-12345". Braces, bar and backslash
// can be written escaped, and tabs are kept. A cell without any text part has no text rather than
// an empty one.
TEST(DisplayText, Escapes)
{
    struct Case {
        const char* cell;
        int32_t variable0;
        std::optional<std::string> text;
    };
    for (const Case& c : {
             Case{"a\\_b", 0, "a b"},
             Case{"Operating\\nFreq", 0, "Operating\nFreq"},
             Case{"x\\Ny", 0, "x\ny"},
             Case{"\\(@ch0+5)", 995, "1000"},
             Case{"CH\\( @ch0 \t+ 1 )", 9, "CH10"},
             Case{"\\(@ch0)", -1234567, "-12345"},
             Case{"\\{\\}\\|\\\\\\q", 0, "{}|\\q"},
             Case{"Name\t\t{S}", 0, "Name\t\t"},
             Case{"", 0, std::nullopt},
             Case{"{S}", 0, std::nullopt},
         }) {
        cmcVariables variables{};
        variables[0] = c.variable0;
        EXPECT_EQ(parse(c.cell, &variables).text, c.text) << c.cell;
    }
}

// Each Font item applies its seven comma-separated fields to the font the cell has at that moment,
// starting from the parent's; empty or unknown values keep the current field. '%N' scales the
// current height: %50 of -17 gives -8, %200 gives -34, and %200 followed by %50 returns to -17. A
// style field with a known name replaces the style, one with only unknown names keeps it, and an
// eighth field is ignored.
TEST(Font, FieldsApplyAgainstTheFontOfTheMoment)
{
    FixtureTexts texts(modelLines());
    cmcCellObj parent = basicCell();
    struct Case {
        const char* cell;
        int32_t charset;
        const char* name;
        uint32_t color;
        int32_t height;
        uint8_t style = 0;
    };
    constexpr uint32_t kText = 0x80000008;
    for (const Case& c : {
             Case{"{(Font=,,,%50,,,)}", 1, "", kText, -8},
             Case{"{(Font=ANSI_CHARSET,Arial,,%5,,,)}", 0, "Arial", kText, 1},
             Case{"{(Font=,,clGreen,%200,,fsBold,)}", 1, "", 0x00008000, -34, cmcFont::Bold},
             Case{"{(Font=,,,%200,,,)(Font=,,,%50,,,)}", 1, "", kText, -17},
             Case{"{(Font=,,,0,,,)(Font=,,,,,,)}", 1, "", kText, -17},
             Case{"{(Font=  SHIFTJIS_CHARSET  , Courier New,,-20,,,)}", 128, "Courier New", kText, -20},
             Case{"{(Font=DEFAULT_CHATSET,,clYellow,16,,fsBold)}", 1, "", 0x0000FFFF, 16, cmcFont::Bold},
             Case{"{(Font=OEM_CHARSETX,,clNoSuch,%,,fsNoSuch,)}", 1, "", kText, -17},
             Case{"{(Font=,,,,,fsBold+ fsItalic ,)(Font=,,,,,fsUnderline+fsNope,)}", 1, "", kText, -17,
                  cmcFont::Underline},
             Case{"{(Font=,,,,,fsBold,)(Font=,,,,,fsNope,)}", 1, "", kText, -17, cmcFont::Bold},
             Case{"{(Font=,,,,,,,fsBold)}", 1, "", kText, -17},
             Case{"{(Font)(FontX)}", 1, "", kText, -17},
         }) {
        cmcCellObj cell = parse(c.cell, nullptr, &parent);
        const cmcFont* font = EffectiveFont(cell);
        ASSERT_NE(font, nullptr) << c.cell;
        EXPECT_EQ(font->charset, c.charset) << c.cell;
        EXPECT_EQ(font->name, c.name) << c.cell;
        EXPECT_EQ(font->color, c.color) << c.cell;
        EXPECT_EQ(font->height, c.height) << c.cell;
        EXPECT_EQ(font->style, c.style) << c.cell;
    }
    EXPECT_EQ(parent.font->height, -17); // a child's font is its own copy
}

// Size and height are tied: size 12 gives height -16, and height -17 gives size 13. '%150' scales
// the previous size 12 to 18. 'fpFixed' sets fixed pitch, 'fpVariable' sets variable pitch even
// with spaces around it, and the unknown 'fpOther' leaves it variable.
TEST(Font, SizeAndPitch)
{
    cmcFont font;
    ParseFont(",,,,12,,fpFixed", font);
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.height, -16);
    EXPECT_EQ(font.pitch, cmcFont::FixedPitch);
    ParseFont(",,,,%150,, fpVariable ", font);
    EXPECT_EQ(font.size, 18);
    EXPECT_EQ(font.pitch, cmcFont::VariablePitch);
    ParseFont(",,,-17,,,fpOther", font);
    EXPECT_EQ(font.size, 13);
    EXPECT_EQ(font.pitch, cmcFont::VariablePitch);
}

// With no parent and no model font, '%200' scales the height of a default-constructed cmcFont.
TEST(Font, WithoutAnyParentFontStartsFromTheDefault)
{
    cmcCellObj cell = parse("{(Font=,,,%200,,,)}");
    ASSERT_TRUE(cell.font);
    EXPECT_EQ(cell.font->height, 2 * cmcFont{}.height);
}

// The expected values match the font fields of the Basic model line: charset 1, height -17 and no
// style.
TEST(MainFormFont, IsTheBasicModelsFont)
{
    testsupport::ScopedTexts texts;
    cmcFont font = MainFormFont();
    EXPECT_EQ(font.charset, 1);
    EXPECT_EQ(font.color, 0x80000008u);
    EXPECT_EQ(font.height, -17);
    EXPECT_EQ(font.style, 0);
}

// An optional '[kind]' prefix comes first, and the key runs up to the first comma. Everything
// after that comma is the parameter text, brackets included. A trailing comma or empty brackets
// give empty fields.
TEST(SheetCall, SplitsKindKeyAndParameters)
{
    struct Case {
        const char* text;
        SheetCall call;
    };
    for (const Case& c : {
             Case{"[St_ColCut]GI_Sheet_MemoryCH,0,100", {"St_ColCut", "GI_Sheet_MemoryCH", "0,100"}},
             Case{"GI_Sheet_TopPage", {"", "GI_Sheet_TopPage", ""}},
             Case{"[St_CCBank]GI_Sheet_BankCH,3", {"St_CCBank", "GI_Sheet_BankCH", "3"}},
             Case{"GI_Sheet_Recording,", {"", "GI_Sheet_Recording", ""}},
             Case{"[]GI_X,a,[b]", {"", "GI_X", "a,[b]"}},
             Case{"", {"", "", ""}},
         })
        EXPECT_EQ(ParseSheetCall(c.text), c.call) << c.text;
}

// Only a line starting with ':' is a directive. PlainItems returns the inside of each closed
// parenthesis group and drops an unclosed one. LoopFrom needs a space and an integer, and counts
// below 1 become 1.
TEST(Directives, ItemsAndLoops)
{
    EXPECT_TRUE(IsDirectiveLine(":(LoopFrom 100)"));
    EXPECT_FALSE(IsDirectiveLine("|:(LoopFrom 100)"));
    EXPECT_EQ(PlainItems(":(Only_USA 9)(LoopTo) (open"), (std::vector<std::string>{"Only_USA 9", "LoopTo"}));
    EXPECT_EQ(PlainItems("(TitleString= Memory Channel)(FixedCols=3)"),
              (std::vector<std::string>{"TitleString= Memory Channel", "FixedCols=3"}));

    struct Case {
        const char* item;
        std::optional<int32_t> count;
    };
    for (const Case& c : {Case{"LoopFrom 100", 100}, Case{"LoopFrom 0", 1}, Case{"LoopFrom -5", 1},
                          Case{"LoopFrom", {}}, Case{"LoopFrom100", {}}, Case{"LoopFrom x", {}},
                          Case{"LoopTo", {}}})
        EXPECT_EQ(LoopFromCount(c.item), c.count) << c.item;
    EXPECT_TRUE(IsLoopTo("LoopTo"));
    EXPECT_FALSE(IsLoopTo("LoopFrom 1"));
}

// Under Shift-JIS a lead byte takes the following byte with it. Trail bytes equal to '|', '\', ']'
// or ')' are therefore copied into text, logic text, sheet-call kinds and popup names instead of
// acting as syntax.
TEST(DoubleByte, TrailBytesAreNeverSyntax)
{
    // 0x83 0x7C and 0x95 0x5C are Shift-JIS characters whose trail bytes are '|' and '\'.
    FixtureTexts texts(modelLines(), platform::TextEncoding::ShiftJis);
    EXPECT_EQ(cellTexts("\x83\x7C|x"), (std::vector<std::string>{"\x83\x7C", "x"}));
    EXPECT_EQ(parse("\x95\x5C_").text, "\x95\x5C_");
    EXPECT_EQ(parse("\\\x95\x5C|").text, "\x95\x5C");
    EXPECT_EQ(parse("{(%CallSheet:\x95\x5C\\:)}").logicText, "\x95\x5C:");
    EXPECT_EQ(parse("{(%Flex0[1]:\x83\x5D)}").logicText, "\x83\x5D"); // 0x5D is ']'
    EXPECT_EQ(ParseSheetCall("[\x83\x5D]K,1"), (SheetCall{"\x83\x5D", "K", "1"}));
    EXPECT_EQ(parse("{(PopupMenu=\x83\x29)S}").popupMenu, "\x83\x29"); // 0x29 is ')'
}

// With FixtureTexts' default encoding every byte stands alone. The same 0x7C then splits the cell,
// and 0x5C followed by '_' is read as the '\_' escape, a space.
TEST(DoubleByte, PlainBytesWhileTheEnglishOverlayIsInUse)
{
    FixtureTexts texts(modelLines());
    EXPECT_EQ(cellTexts("\x83\x7C|x"), (std::vector<std::string>{"\x83", "", "x"}));
    EXPECT_EQ(parse("\x95\x5C_").text, "\x95 ");
}

// Each faulty definition must exit with code 3 and a message matching the regex. The cases are
// unknown cells, categories and models, index 10, a malformed variable name, variable use without
// an array, a bad '\(' expression, and cyclic models. An unescaped '.' in logic text splits a
// category, so 'CL_Menu_File_New:Ctrl' is reported as an unknown category.
TEST(ParserDeathTest, DefectsOfDefinitionsStopTheProgram)
{
    FixtureTexts texts(modelLines());
    cmcVariables variables{};
    struct Case {
        const char* cell;
        cmcVariables* variables;
        const char* message;
    };
    for (const Case& c : {
             Case{"{(%CL_Nope)}", &variables, "Cannot use the specified cell\\.\n'CL_Nope'"},
             Case{"{(%CT_Nope.CL_Null)}", &variables, "Cannot use the specified category\\.\n'CT_Nope'"},
             Case{"{(%CL_Menu_File_New:Ctrl.N)}", &variables, "specified category\\.\n'CL_Menu_File_New:Ctrl'"},
             Case{"{(@ch10=1)}", &variables, "Ch No\\. Error"},
             Case{"{(@c0=1)}", &variables, "Ch No\\. Error"},
             Case{"{(@ch0++)}", nullptr, "Ch No\\. Error"},
             Case{"{(%Flex0[@ch0])}", nullptr, "Ch No\\. Error"},
             Case{"{(%Flex0[@chX])}", &variables, "Ch No\\. Error"},
             Case{"\\(@ch0+1", &variables, "Illegal Ch No\\."},
             Case{"\\(@ch0-1)", &variables, "Ch No\\. Error"},
             Case{"\\(@ch0)", nullptr, "Ch No\\. Error"},
             Case{"{($NoSuchModel)}", &variables, "CellModel_NoSuchModel"},
             Case{"{($LoopA)}", &variables, "Cyclic cell model"},
         })
        EXPECT_EXIT(parse(c.cell, c.variables), ::testing::ExitedWithCode(3), c.message) << c.cell;
}
