// The English overlay is the program's user interface as data; these checks catch the slips an
// author makes: a definition that stops the program, a name, model, popup or sheet that does
// not exist, a selection value the receiver does not store, a column under the wrong caption.
#include "tests/overlays/OverlaySupport.h"

#include "cells/ChannelCsvImport.h"
#include "markup/NameTables.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

using namespace overlaytest;

namespace {

// A function-local static, so the overlay is split into blocks once, on first use, and then shared
// by every test in this file.
const Blocks& English()
{
    static const Blocks blocks(kOverlayEnglish);
    return blocks;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    // The size check comes first, so the offset passed to compare never wraps below zero.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every sheet of the overlay, by the key its three blocks share.
std::vector<std::string> sheetKeys()
{
    // For example, "GI_Sheet_MemoryCH_Cells" gives "GI_Sheet_MemoryCH", after dropping the six
    // characters of "_Cells".
    std::vector<std::string> keys;
    for (const std::string& key : English().Keys())
        if (key.rfind("GI_Sheet_", 0) == 0 && endsWith(key, "_Cells"))
            keys.push_back(key.substr(0, key.size() - 6));
    return keys;
}

// Every tree, menu, toolbar and popup definition: (name, nested).
std::vector<std::pair<std::string, bool>> bodyNames()
{
    // The five characters of "_Body" are dropped. Every body counts as nested except toolbars,
    // which ParseBody reads as flat lists.
    std::vector<std::pair<std::string, bool>> names;
    for (const std::string& key : English().Keys())
        if (endsWith(key, "_Body"))
            names.emplace_back(key.substr(0, key.size() - 5), key.rfind("GI_ToolBar_", 0) != 0);
    return names;
}

std::string label(const cmcCellObj& option)
{
    // A non-empty text argument is preferred, and the cell's displayed text is the fallback.
    // Selection tables may put their label in either place.
    return option.logicText && !option.logicText->empty() ? *option.logicText : TextOf(option);
}

class EnglishOverlay : public ::testing::Test {
protected:
    // gtest builds a fresh fixture for each test, so this member is constructed before each test
    // body and destroyed after it.
    testsupport::ScopedTexts texts_;
};

} // namespace

TEST_F(EnglishOverlay, EveryDefinitionParsesWithoutStoppingTheProgram)
{
    // A defect stops the program; the child names the block it was in when that happens.
    auto parseAll = [] {
        for (const std::string& key : sheetKeys()) {
            std::fprintf(stderr, "in %s\n", key.c_str());
            (void)ParseSheet(English(), key);
        }
        for (const auto& [name, nested] : bodyNames()) {
            std::fprintf(stderr, "in %s\n", name.c_str());
            std::unique_ptr<cmcCellObj> basic;
            (void)ParseBody(English(), name, nested, basic);
        }
        std::fprintf(stderr, "in GI_WarningCheckList\n");
        for (const std::string& line : English().Lines("GI_WarningCheckList"))
            (void)SplitRow(line, nullptr, nullptr);
        // One variables object serves all models, so a variable set by one model is still set when
        // the next is applied.
        cmcVariables variables{};
        for (const std::string& key : English().Keys()) {
            if (key.rfind("CellModel_", 0) != 0)
                continue;
            std::fprintf(stderr, "in %s\n", key.c_str());
            cmcCellObj cell;
            cell.variables = &variables;
            // Only the first line of each CellModel_ block is applied, and at() throws if a block
            // has no lines.
            ApplyAttributes(cell, English().Lines(key).at(0));
        }
        // EXPECT_EXIT needs the statement to end the process. Returning normally would fail the
        // check, so success is reported as exit code 0.
        std::exit(0);
    };
    // The empty pattern accepts any stderr text, so only the exit code decides the result.
    EXPECT_EXIT(parseAll(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EnglishOverlay, EveryModelReferenceAndPopupMenuExists)
{
    // Captures the name in "($name)". For example, "{($Tchr)}A" requires a block named
    // "CellModel_Tchr".
    const std::regex model(R"(\(\$([^)]*)\))");
    for (const std::string& key : English().Keys()) {
        for (const std::string& line : English().Lines(key))
            for (std::sregex_iterator m(line.begin(), line.end(), model), end; m != end; ++m)
                EXPECT_TRUE(English().Has("CellModel_" + (*m)[1].str())) << key << ": " << line;
    }

    for (const std::string& sheet : sheetKeys()) {
        ParsedSheet parsed = ParseSheet(English(), sheet);
        for (const SheetLine& line : parsed.lines)
            for (const cmcCellObj& cell : line.cells) {
                std::string popup = EffectivePopupMenu(cell);
                // An empty name means the cell has no popup menu. Otherwise both the _BasicCell
                // and _Body blocks of that menu must exist.
                if (popup.empty())
                    continue;
                EXPECT_TRUE(English().Has(popup + "_BasicCell") && English().Has(popup + "_Body"))
                    << sheet << " names the popup menu " << popup;
            }
    }
}

TEST_F(EnglishOverlay, TreeCallsExistingSheetsAndTheWarningListCoversEveryChannelRange)
{
    std::unique_ptr<cmcCellObj> basic;
    // The main tree has 47 nodes, and exactly one of them is a root at depth 0.
    std::vector<BodyItem> tree = ParseBody(English(), "GI_Tree_Main", true, basic);
    ASSERT_EQ(tree.size(), 47u);
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const BodyItem& i) { return i.depth == 0; }), 1);

    // Allowed call kinds: the empty string for a plain call, and three bracketed kinds.
    const std::set<std::string> kinds{"", "St_ColCut", "St_CCBank", "St_Common"};
    std::set<std::string> calls;
    for (const BodyItem& node : tree) {
        // Every node calls a sheet through its text argument. ParseSheetCall splits that text into
        // kind and key, and the key needs all three blocks a sheet is made of.
        ASSERT_EQ(node.cell.logic, LookupLogic("CallSheet")) << TextOf(node.cell);
        ASSERT_TRUE(node.cell.logicText.has_value());
        SheetCall call = ParseSheetCall(*node.cell.logicText);
        EXPECT_TRUE(kinds.count(call.kind)) << *node.cell.logicText;
        for (const char* suffix : {"_Style", "_BasicCell", "_Cells"})
            EXPECT_TRUE(English().Has(call.key + suffix)) << *node.cell.logicText;
        EXPECT_GE(node.cell.imageIndex, 0);
        calls.insert(*node.cell.logicText);
    }

    // Each check names the range its tree node shows, in the order of the check names.
    std::vector<std::pair<std::string, std::string>> expected;
    // Ten memory ranges, each starting 100 channels after the previous one. For example, n = 3
    // gives "[St_ColCut]GI_Sheet_MemoryCH,0,300".
    for (int n = 0; n < 10; ++n)
        expected.emplace_back("CL_Check_MemoryCH" + std::to_string(n),
                              "[St_ColCut]GI_Sheet_MemoryCH,0," + std::to_string(100 * n));
    expected.emplace_back("CL_Check_MemoryCHS", "[St_ColCut]GI_Sheet_ScanEdge,1");
    // Bank letters A to Z take indices 3 to 28, so the channel sheets that follow take 29, 30 and
    // 31.
    for (int n = 0; n < 26; ++n)
        expected.emplace_back(std::string("CL_Check_BankCH") + char('A' + n),
                              "[St_CCBank]GI_Sheet_BankCH," + std::to_string(3 + n));
    expected.emplace_back("CL_Check_AmwCH", "[St_CCBank]GI_Sheet_Auto_MemoryCH,29");
    expected.emplace_back("CL_Check_TVCH", "[St_CCBank]GI_Sheet_TVCH,30");
    expected.emplace_back("CL_Check_PreSetCH", "[St_CCBank]GI_Sheet_PreSetCH,31");

    std::vector<std::string> lines = English().Lines("GI_WarningCheckList");
    // 10 memory ranges + 1 scan-edge sheet + 26 banks + 3 other sheets = 40 lines.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<cmcCellObj> cells = SplitRow(lines[i], nullptr, nullptr);
        ASSERT_EQ(cells.size(), 1u) << lines[i];
        EXPECT_EQ(LogicName(cells[0].logic), expected[i].first) << lines[i];
        EXPECT_EQ(cells[0].logicText.value_or(""), expected[i].second) << lines[i];
        // The warning text must match the text argument of some tree node character for character.
        // Otherwise the check would point at a range the tree never shows.
        EXPECT_TRUE(calls.count(expected[i].second)) << "no tree node calls " << expected[i].second;
    }
}

TEST_F(EnglishOverlay, MenuBarHasEightTopItemsAndEveryCommand)
{
    std::unique_ptr<cmcCellObj> basic;
    std::vector<BodyItem> menu = ParseBody(English(), "GI_Menu_Main", true, basic);
    std::vector<std::string> top;
    for (const BodyItem& item : menu)
        if (item.depth == 0)
            top.push_back(TextOf(item.cell).substr(0, TextOf(item.cell).find('\t')));
    EXPECT_EQ(top, (std::vector<std::string>{"&File", "&Edit", "&View", "COM &Port", "&Clone", "Vo&ice", "&Option",
                                             "&Help"}));

    // "logic[argument]:shortcut" of every bound item, in menu order.
    std::vector<std::string> bound;
    for (const BodyItem& item : menu) {
        // Items without a logic, and items bound to CL_Null, are left out of the bound-command
        // list.
        if (!item.cell.HasLogic() || item.cell.logic == LookupLogic("CL_Null"))
            continue;
        std::string entry = LogicName(item.cell.logic);
        // The argument is shown when it is non-zero. For CL_Menu_TV and CL_Menu_File_Recent it is
        // always shown, so their first item still reads "[0]".
        if (item.cell.argument != 0 || item.cell.logic == LookupLogic("CL_Menu_TV") ||
            item.cell.logic == LookupLogic("CL_Menu_File_Recent"))
            entry += "[" + std::to_string(item.cell.argument) + "]";
        if (item.cell.logicText)
            entry += ":" + *item.cell.logicText;
        bound.push_back(entry);
    }
    std::vector<std::string> expected{
        "CL_Menu_File_New:Ctrl+N", "CL_Menu_File_Open:Ctrl+O", "CL_Menu_File_Save:Ctrl+S", "CL_Menu_File_SaveAs",
        "CL_Menu_File_Print_Current", "CL_Menu_File_Print_All", "CL_Menu_File_Print_Current[1]",
        "CL_Menu_File_Print_All[1]", "CL_Menu_File_Print_Current[2]", "CL_Menu_File_Print_All[2]",
        "CL_Menu_File_SaveAs[1]", "CL_Menu_File_SaveAs[2]", "CL_Menu_File_SaveAs[3]", "CL_Menu_File_SaveAs[4]",
        "CL_Menu_File_SaveAs[5]", "CL_Menu_File_Open[1]", "CL_Menu_File_Open[2]", "CL_Menu_File_Open[3]",
        "CL_Menu_File_Open[4]", "CL_Menu_File_Open[5]",
        "CL_Menu_File_Recent[0]", "CL_Menu_File_Recent[1]",
        "CL_Menu_File_Recent[2]", "CL_Menu_File_Recent[3]", "CL_Menu_File_Exit:Alt+F4",
        "CL_Menu_Edit_Undo:Ctrl+Z", "CL_Menu_Edit_Redo:Ctrl+Y,Ctrl+Shift+Z",
        "CL_Menu_View_FontSize[60]", "CL_Menu_View_FontSize[80]", "CL_Menu_View_FontSize[100]",
        "CL_Menu_View_FontSize[120]", "CL_Menu_View_FontSize[150]", "CL_Menu_View_ToolBar", "CL_Menu_Port_Usb",
        "CL_Menu_Clone_Read", "CL_Menu_Clone_Write", "CL_Menu_Clone_Info", "CL_Menu_File_Open_SoundData",
        "CL_Menu_File_Save_SoundData", "CL_Menu_Clone_Read_SoundData", "CL_Menu_Clone_Write_SoundData"};
    // Eighteen preset items, with arguments 0 to 17, follow the voice commands.
    for (int n = 0; n < 18; ++n)
        expected.push_back("CL_Menu_TV[" + std::to_string(n) + "]");
    expected.insert(expected.end(),
                    {"CL_Menu_Option_Backup", "CL_Menu_Option_Verify", "CL_Help_Contents:F1", "CL_Help_About"});
    EXPECT_EQ(bound, expected);

    // The preset items carry the names the confirmation shows, in table order.
    std::vector<std::string> tvNames = English().Lines("GI_AppMess_Tv_Ch_Type");
    // The preset names block must have 18 lines, because each CL_Menu_TV item's argument indexes
    // it.
    ASSERT_EQ(tvNames.size(), 18u);
    for (const BodyItem& item : menu)
        if (item.cell.logic == LookupLogic("CL_Menu_TV")) {
            std::string caption = TextOf(item.cell);
            EXPECT_EQ(caption.substr(0, caption.find('\t')), tvNames.at(size_t(item.cell.argument)));
            // Depth 2 means each preset sits two levels below a top menu.
            EXPECT_EQ(item.depth, 2);
        }
}

TEST_F(EnglishOverlay, ToolbarsAndPopupMenusHoldTheirItems)
{
    std::unique_ptr<cmcCellObj> basic;
    // "hint=image:logic", "-" for a separator.
    auto describe = [&](const std::string& name, bool nested) {
        std::vector<std::string> out;
        for (const BodyItem& item : ParseBody(English(), name, nested, basic)) {
            std::string text = TextOf(item.cell);
            text = text.substr(0, text.find('\t'));
            if (text == "-") {
                out.push_back("-");
                continue;
            }
            std::string entry = nested ? "" : text + "=" + std::to_string(item.cell.imageIndex) + ":";
            entry += item.cell.HasLogic() ? LogicName(item.cell.logic) : "";
            if (nested && item.cell.logicText)
                entry += ":" + *item.cell.logicText;
            out.push_back(entry);
        }
        return out;
    };
    std::vector<std::string> toolbar{"New=0:CL_Menu_File_New", "Open=1:CL_Menu_File_Open", "Save=2:CL_Menu_File_Save", "-",
                                     "Clone Read=7:CL_Menu_Clone_Read", "Clone Write=8:CL_Menu_Clone_Write",
                                     "Clone Info.=9:CL_Menu_Clone_Info", "-",
                                     "Voice Read=13:CL_Menu_Clone_Read_SoundData",
                                     "Voice Write=14:CL_Menu_Clone_Write_SoundData"};
    // The main toolbar ends with nine separators after its ten entries.
    toolbar.insert(toolbar.end(), 9, "-");
    EXPECT_EQ(describe("GI_ToolBar_Main", false), toolbar);
    // The editor tools bind no logic, so each entry ends in a bare ":".
    std::vector<std::string> cedit{"Pen=10:", "Box fill=11:", "Slider=12:"};
    cedit.insert(cedit.end(), 10, "-");
    EXPECT_EQ(describe("GI_ToolBar_CEdit", false), cedit);

    const std::string E = "CL_PMenu_Edit:Enter", H = "CL_PMenu_Help", U = "CL_PMenu_CarryUp:Ctrl+Up",
                      D = "CL_PMenu_CarryDown:Ctrl+Down", Del = "CL_PMenu_Delete:Del", C = "CL_PMenu_Copy:Ctrl+C",
                      P = "CL_PMenu_Paste:Ctrl+V", I = "CL_PMenu_Insert:Ins", Clr = "CL_PMenu_Clear";
    // Undo and Redo stand above Help in every popup but the placeholder.
    const std::string Un = "CL_Menu_Edit_Undo:Ctrl+Z", Re = "CL_Menu_Edit_Redo:Ctrl+Y,Ctrl+Shift+Z";
    const std::vector<std::pair<std::string, std::vector<std::string>>> popups{
        {"NoItem", {"CL_PMenu_NoItem"}},
        {"Edit", {E, "-", Un, Re, "-", H}},
        {"UpDn", {E, "-", U, D, "-", Un, Re, "-", H}},
        {"Delete", {E, "-", U, D, "-", Del, "-", Un, Re, "-", H}},
        {"Clear", {E, "-", Clr + ":Del", "-", Un, Re, "-", H}},
        {"InsertDelete", {E, "-", U, D, "-", Clr, Del, I, "-", Un, Re, "-", H}},
        {"CopyPaste", {E, "-", C, P, "-", U, D, "-", Del, "-", Un, Re, "-", H}},
        {"Channel_NO_TX", {E, "-", C, P, "-", U, D, "-", Clr, Del, I, "-", Un, Re, "-", H}},
        {"Channel_Sort", {E, "-", C, P, "-", U, D, "-", Clr, Del, I, "-", "CL_PMenu_SortFrequency", "CL_PMenu_SortName",
                          "-", Un, Re, "-", H}},
        {"fAnotherCopy", {C, "-", U, D, "-", Del, "-", Un, Re, "-", H}},
        {"CopyOnly", {C, "-", Un, Re, "-", H}},
    };
    // Besides the item list, every non-separator popup item must be in the popup-menu category and
    // at depth 0, so popups are flat.
    for (const auto& [name, items] : popups) {
        EXPECT_EQ(describe("GI_PMenu_" + name, true), items) << name;
        for (const BodyItem& item : ParseBody(English(), "GI_PMenu_" + name, true, basic))
            if (TextOf(item.cell) != "-") {
                EXPECT_EQ(item.cell.category, LookupCategory("CT_PopupMenu")) << name;
                EXPECT_EQ(item.depth, 0) << name;
            }
    }
}

namespace {

struct ChannelSheet {
    const char* key;
    const char* category;
    const char* popup;
    std::vector<std::string> fields; // bindings of the value columns, left to right
};

const std::vector<std::string> kMemoryFields{
    "CL_Mch_Freq", "CL_Mch_Dup", "CL_Mch_Offset_Freq", "CL_Mch_FMTS_Pitch", "CL_Mch_SSBTS_Pitch", "CL_Mch_Mode",
    "CL_Mch_Name", "CL_Mch_Scan_Skip", "CL_Mch_Decode", "CL_Mch_TSQL_Freq", "CL_Mch_DTCS", "CL_Mch_DTCS_Polarity",
    "CL_Mch_Air_Freq", "CL_Mch_Bank_Group", "CL_Mch_Bank_ChNo"};

// Takes the list by value and returns the filtered copy, so kMemoryFields itself is never changed.
std::vector<std::string> without(std::vector<std::string> fields, const std::set<std::string>& drop)
{
    fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const std::string& f) { return drop.count(f); }),
                 fields.end());
    return fields;
}

// The column caption that belongs over each field.
const std::map<std::string, std::string> kCaptions{
    {"CL_Mch_Select_ChNo", "Select\nCH"}, {"CL_Mch_Freq", "Operating\nFreq"}, {"CL_Mch_Dup", "Dup"},
    {"CL_Mch_Offset_Freq", "Offset\nFreq"}, {"CL_Mch_FMTS_Pitch", "FMTS"}, {"CL_Mch_SSBTS_Pitch", "SSBTS"},
    {"CL_Mch_Mode", "Mode"}, {"CL_Mch_Name", "Name"}, {"CL_Mch_Scan_Skip", "Skip"}, {"CL_Mch_Decode", "Tone"},
    {"CL_Mch_TSQL_Freq", "TSQL\nFreq"}, {"CL_Mch_DTCS", "DTCS"}, {"CL_Mch_DTCS_Polarity", "DTCS\nPolarity"},
    {"CL_Mch_Air_Freq", "Train"}, {"CL_Mch_Bank_Group", "Group"}, {"CL_Mch_Bank_ChNo", "Ch"}};

} // namespace

TEST_F(EnglishOverlay, ChannelSheetsBindEachColumnUnderItsCaption)
{
    const std::vector<ChannelSheet> sheets{
        {"GI_Sheet_MemoryCH", "CT_Conv", "GI_PMenu_Channel_Sort", kMemoryFields},
        {"GI_Sheet_ScanEdge", "CT_Conv", "GI_PMenu_Channel_NO_TX", kMemoryFields},
        {"GI_Sheet_BankCH", "CT_BankCh", "GI_PMenu_InsertDelete",
         [] {
             // The bank sheet drops the two bank columns and puts the selected channel number
             // first.
             auto f = without(kMemoryFields, {"CL_Mch_Bank_Group", "CL_Mch_Bank_ChNo"});
             f.insert(f.begin(), "CL_Mch_Select_ChNo");
             return f;
         }()},
        {"GI_Sheet_Auto_MemoryCH", "CT_AmwCh", "GI_PMenu_CopyOnly",
         without(kMemoryFields, {"CL_Mch_Name", "CL_Mch_Scan_Skip", "CL_Mch_Bank_Group", "CL_Mch_Bank_ChNo"})},
        {"GI_Sheet_TVCH", "CT_TvCh", "GI_PMenu_Channel_Sort",
         {"CL_Mch_Name", "CL_Mch_Freq", "CL_Mch_Mode", "CL_Mch_Scan_Skip"}},
        {"GI_Sheet_PreSetCH", "CT_PreSetCh", "GI_PMenu_Channel_Sort",
         without(kMemoryFields, {"CL_Mch_Scan_Skip", "CL_Mch_Bank_Group", "CL_Mch_Bank_ChNo"})},
    };
    for (const ChannelSheet& s : sheets) {
        SCOPED_TRACE(s.key);
        ParsedSheet sheet = ParseSheet(English(), s.key);
        // Each sheet's basic cell sets its category and, through EffectivePopupMenu, its popup
        // menu.
        EXPECT_EQ(sheet.basic->category, LookupCategory(s.category));
        EXPECT_EQ(EffectivePopupMenu(*sheet.basic), s.popup);

        const SheetLine* captions = nullptr;
        std::vector<const SheetLine*> rows;
        for (const SheetLine& line : sheet.lines) {
            // A line whose first cell reads "CH" is the caption row. A line starting with
            // CL_Misc_ChNo_0Base is a value row. A line whose third cell is bound is also taken as
            // a value row.
            if (!line.cells.empty() && TextOf(line.cells[0]) == "CH")
                captions = &line;
            else if (!line.cells.empty() && line.cells[0].logic == LookupLogic("CL_Misc_ChNo_0Base"))
                rows.push_back(&line);
            else if (!line.cells.empty() && line.cells.size() > 2 && line.cells[2].HasLogic())
                rows.push_back(&line); // scan edges number their rows by text
        }
        ASSERT_NE(captions, nullptr);
        ASSERT_FALSE(rows.empty());
        // The scan-edge sheet spells out 50 rows. Every other sheet has one row.
        EXPECT_EQ(rows.size(), std::string(s.key) == "GI_Sheet_ScanEdge" ? 50u : 1u);
        for (const SheetLine* row : rows) {
            std::vector<std::string> fields;
            // Only CL_Mch_ cells are value columns. Each must be selectable, widen its column,
            // carry sample text for sizing, and sit under the caption kCaptions gives for it at
            // the same cell index.
            for (size_t c = 0; c < row->cells.size(); ++c) {
                const cmcCellObj& cell = row->cells[c];
                std::string name = LogicName(cell.logic);
                if (name.rfind("CL_Mch_", 0) != 0)
                    continue;
                fields.push_back(name);
                EXPECT_TRUE(cell.Selectable()) << name;
                EXPECT_TRUE(cell.Has(cmcCellObj::kWiden)) << name << " sizes its column";
                EXPECT_FALSE(TextOf(cell).empty()) << name << " needs a sizing sample";
                ASSERT_LT(c, captions->cells.size()) << name;
                EXPECT_EQ(TextOf(captions->cells[c]), kCaptions.at(name)) << "column " << c;
            }
            // The column bindings must match the expected fields in order, left to right.
            EXPECT_EQ(fields, s.fields) << row->source;
        }
    }
}

TEST_F(EnglishOverlay, LoopsAreClosedAndCommonDirectivesSkipExactlyTheirGroups)
{
    for (const std::string& key : sheetKeys()) {
        int open = 0;
        for (const SheetLine& line : ParseSheet(English(), key).lines)
            for (const std::string& item : line.items) {
                // A LoopFrom while another loop is open, a LoopTo with none open, or a loop left
                // open at the end of a sheet all fail.
                if (LoopFromCount(item)) {
                    EXPECT_EQ(open, 0) << key;
                    ++open;
                } else if (IsLoopTo(item)) {
                    EXPECT_EQ(open, 1) << key;
                    --open;
                }
            }
        EXPECT_EQ(open, 0) << key;
    }

    // Each directive skips exactly its group's bindings...
    ParsedSheet common = ParseSheet(English(), "GI_Sheet_Common");
    const std::map<std::string, std::set<std::string>> skipped{
        {"Only_USA", {"CL_Common_Wx_Alert_DA", "CL_Common_Wx_Alert_DB", "CL_Common_Wx_Alert_S"}},
        {"Only_JPN", {"CL_Common_Language"}}};
    std::map<size_t, std::string> skippedBy; // line -> directive that skips it
    for (size_t i = 0; i < common.lines.size(); ++i) {
        if (!common.lines[i].directive)
            continue;
        ASSERT_EQ(common.lines[i].items.size(), 1u);
        const std::string& item = common.lines[i].items[0];
        // For example, "Only_USA 3" gives the name "Only_USA" and a count of 3, because atoi skips
        // the leading space.
        std::string name = item.substr(0, item.find(' '));
        int count = std::atoi(item.c_str() + name.size());
        ASSERT_TRUE(skipped.count(name)) << item;
        std::set<std::string> bound;
        // The lines skipped are the count lines after the directive, cut off at the end of the
        // sheet.
        for (size_t k = i + 1; k <= i + size_t(count) && k < common.lines.size(); ++k) {
            skippedBy[k] = name;
            for (const cmcCellObj& cell : common.lines[k].cells)
                if (cell.HasLogic())
                    bound.insert(LogicName(cell.logic));
        }
        // The bindings on those lines must be exactly the group's set, with none missing and none
        // extra.
        EXPECT_EQ(bound, skipped.at(name)) << item;
    }
    // Both directives must occur in the sheet.
    EXPECT_EQ(std::set<std::string>({"Only_JPN", "Only_USA"}),
              [&] {
                  std::set<std::string> names;
                  for (const auto& entry : skippedBy)
                      names.insert(entry.second);
                  return names;
              }());

    // ...and leaves a well-formed sheet for every destination: spacer, then groups of a caption,
    // a rule and rule-separated items, each group closed by a spacer, then the comment.
    const std::regex layout("S(CD(ID)+S)*(ID)+");
    // Three cases: no directive met, only the USA one met, or only the Japan one met. The two are
    // never met together.
    for (const std::set<std::string>& shown : std::vector<std::set<std::string>>{{}, {"Only_USA"}, {"Only_JPN"}}) {
        std::string roles;
        for (size_t i = 0; i < common.lines.size(); ++i) {
            const SheetLine& line = common.lines[i];
            // Directive lines never show. A line skipped by a directive is dropped unless that
            // directive is met.
            if (line.directive || (skippedBy.count(i) && !shown.count(skippedBy[i])))
                continue;
            bool bound = std::any_of(line.cells.begin(), line.cells.end(),
                                     [](const cmcCellObj& c) { return c.HasLogic(); });
            uint32_t colour = line.cells.size() > 1 ? line.cells[1].color : 0;
            roles += bound ? 'I' : colour == 0x00008000 ? 'C' : colour == 0x00C0C0C0 ? 'D' : 'S';
        }
        EXPECT_TRUE(std::regex_match(roles, layout)) << roles << " with " << shown.size() << " directive(s) met";
    }
}

namespace {

using Options = std::vector<std::pair<int, std::string>>; // value, label

Options offOn() { return {{0, "OFF"}, {1, "ON"}}; }

// Numbers the labels in order from `first`. For example, {"No", "Yes"} gives {0, "No"} and {1,
// "Yes"}.
Options numbered(std::initializer_list<const char*> labels, int first = 0)
{
    Options options;
    for (const char* l : labels)
        options.emplace_back(first++, l);
    return options;
}

} // namespace

TEST_F(EnglishOverlay, SelectionSheetsOfferTheStoredValues)
{
    // Fifteen tuning steps take values 0 to 14. The Japan variant adds "Auto" as 15.
    Options steps = numbered({"0.01k", "0.1k", "1k", "5k", "6.25k", "8.33k", "9k", "10k", "12.5k", "15k", "20k",
                              "25k", "30k", "50k", "100k"});
    Options stepsJpn = steps;
    stepsJpn.emplace_back(15, "Auto");
    Options modes = numbered({"FM", "WFM", "AM", "LSB", "USB", "CW"});
    Options modesJpn = modes;
    modesJpn.emplace_back(6, "Auto");
    // The bank group starts with 255 for "-" and then lists A to Z as 0 to 25.
    Options bankGroup{{255, "-"}};
    for (int n = 0; n < 26; ++n)
        bankGroup.emplace_back(n, std::string(1, char('A' + n)));
    Options pause;
    // The pause value n shows 2n + 2 seconds: 0 gives "2sec" and 9 gives "20sec". Value 10 is
    // "Hold".
    for (int n = 0; n < 10; ++n)
        pause.emplace_back(n, std::to_string(2 * n + 2) + "sec");
    pause.emplace_back(10, "Hold");
    Options resume;
    for (int n = 0; n < 6; ++n)
        resume.emplace_back(n, std::to_string(n) + "sec");
    resume.emplace_back(6, "Hold");

    // The name, the logic the choices must bind, and the expected value and label pairs in sheet
    // order. The "_I" tables store 1 for OFF, No or Disable and 0 for the other label.
    const std::vector<std::tuple<std::string, std::string, Options>> sheets{
        {"Mch_Dup", "Flex0", {{0, ""}, {1, "-DUP"}, {2, "+DUP"}}},
        {"Mch_TSQL_Exp", "CL_FlexMarking", {{0, "OFF"}, {2, "TSQL"}, {4, "DTCS"}, {7, "VSC"}}},
        {"Mch_TSQL_Jpn", "CL_FlexMarking", {{0, "OFF"}, {2, "TSQL"}, {4, "DTCS"}, {5, "TRAIN"}, {6, "MSK"}, {7, "VSC"}}},
        {"Mch_Scan_Skip", "Flex0", {{0, "OFF"}, {1, "Skip"}, {3, "PSkip"}}},
        {"TvCh_Skip", "Flex0", {{0, "OFF"}, {1, "Skip"}}},
        {"Mch_Bank_Group", "Flex0", bankGroup},
        {"Mch_DTCS_Polarity", "Flex0", {{0, "Normal"}, {1, "Reverse"}}},
        {"Mch_TS_Pitch_Exp", "CL_FlexMarking", steps},
        {"Mch_TS_Pitch_Jpn", "CL_FlexMarking", stepsJpn},
        {"Mch_Mode_TvCh", "CL_FlexMarking", {{1, "WFM"}, {2, "AM"}}},
        {"Mch_Mode_Exp", "CL_FlexMarking", modes},
        {"Mch_Mode_Jpn", "CL_FlexMarking", modesJpn},
        {"Recording_Quality", "Flex0", {{255, "----"}, {0, "Long Time"}, {1, "Normal"}, {2, "Fine"}}},
        {"REC_Quality", "Flex0", numbered({"Long Time", "Normal", "Fine"})},
        {"REC_Remote", "Flex0", offOn()},
        {"REC_PlaySpeed", "Flex0", numbered({"x0.50", "x0.75", "x1.00", "x1.25", "x1.50"})},
        {"Common_Backlight", "Flex0", numbered({"OFF", "ON", "Auto"})},
        {"Common_DisplayType", "Flex0", numbered({"OFF", "Memory Name", "Bank Name"})},
        {"Common_DialFunc", "Flex0", numbered({"Tuning Dial", "Audio Volume"})},
        {"Common_Power_Save", "Flex0", numbered({"OFF", "Auto"})},
        {"Common_AM_Antenna", "Flex0", numbered({"External", "Bar"})},
        {"Common_FM_Antenna", "Flex0", numbered({"External", "Earphone"})},
        {"Common_RC_BaudRate", "Flex0", numbered({"300bps", "1200bps", "4800bps", "9600bps", "19200bps", "Auto"})},
        {"Common_Language", "Flex0", numbered({"English", "Japanese"})},
        {"Common_Key_Lock", "Flex0", numbered({"Normal", "No SQL", "No VOL", "ALL"})},
        {"Common_Monitor", "Flex0", numbered({"Push", "Hold"})},
        {"Common_Auto_Power_OFF", "Flex0", numbered({"OFF", "30min", "60min", "90min", "120min", "Busy"})},
        {"Common_Scan_Pause", "Flex0", pause},
        {"Common_Scan_Resume", "Flex0", resume},
        {"Misc_OnOff_I", "Flex0", {{1, "OFF"}, {0, "ON"}}},
        {"Misc_OnOff2_I", "Flex0", {{1, "OFF"}, {0, "ON"}}},
        {"Misc_YesNo", "Flex0", numbered({"No", "Yes"})},
        {"Misc_YesNo2", "Flex0", numbered({"No", "Yes"})},
        {"Misc_YesNo2_I", "Flex0", {{1, "No"}, {0, "Yes"}}},
        {"Misc_Enable", "Flex0", numbered({"Disable", "Enable"})},
        {"Misc_Enable_I", "Flex0", {{1, "Disable"}, {0, "Enable"}}},
    };
    std::vector<std::tuple<std::string, std::string, Options>> all = sheets;
    // These fourteen sheets all offer plain OFF = 0 and ON = 1.
    for (const char* name : {"Common_Beep", "Common_Skip_Scan", "Common_Attenuator", "Common_RC_Tran",
                             "Common_Noise_Blanker", "Common_ANL", "Common_DE_Emphasis", "Common_Set_Expand",
                             "Common_Dial_Speed", "Common_Scan_Stop_Beep", "Common_Scope_AF_Output",
                             "Common_Wx_Alert", "Misc_OnOff", "Misc_OnOff2"})
        all.emplace_back(name, "Flex0", offOn());

    for (const auto& [name, binding, expected] : all) {
        std::string key = "GI_Sheet_Sel_" + name;
        ParsedSheet sheet = ParseSheet(English(), key);
        // Every selection sheet uses the same basic cell line, word for word.
        EXPECT_EQ(English().Lines(key + "_BasicCell").at(0), "{($Basic)($bMn)}") << key;
        Options options;
        // Options are collected line by line and cell by cell, so both the values and their order
        // must match.
        for (const SheetLine& line : sheet.lines)
            for (const cmcCellObj& cell : line.cells)
                if (cell.HasLogic()) {
                    EXPECT_EQ(LogicName(cell.logic), binding) << key;
                    EXPECT_TRUE(cell.Selectable()) << key;
                    options.emplace_back(cell.argument, label(cell));
                }
        EXPECT_EQ(options, expected) << key;
    }
}

TEST_F(EnglishOverlay, ToneAndDtcsTablesListTheirCodesInColumns)
{
    const std::vector<std::string> tones{
        "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
        "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
        "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
        "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
        "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};
    const std::vector<int> dtcs{
        23,  25,  26,  31,  32,  36,  43,  47,  51,  53,  54,  65,  71,  72,  73,  74,  114, 115, 116, 122, 125,
        131, 132, 134, 143, 145, 152, 155, 156, 162, 165, 172, 174, 205, 212, 223, 225, 226, 243, 244, 245, 246,
        251, 252, 255, 261, 263, 265, 266, 271, 274, 306, 311, 315, 325, 331, 332, 343, 346, 351, 356, 364, 365,
        371, 411, 412, 413, 423, 431, 432, 445, 446, 452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526,
        532, 546, 565, 606, 612, 624, 627, 631, 632, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754};
    // A guard on the table itself: 104 codes, laid out 20 rows high.
    ASSERT_EQ(dtcs.size(), 104u);

    // Row r holds r, r + rows, r + 2 rows, ...: the table reads down its columns.
    auto check = [](const std::string& key, int rows, size_t count, auto labelOf) {
        ParsedSheet sheet = ParseSheet(English(), key);
        ASSERT_EQ(sheet.lines.size(), size_t(rows)) << key;
        size_t total = 0;
        for (int r = 0; r < rows; ++r) {
            int column = 0;
            for (const cmcCellObj& cell : sheet.lines[size_t(r)].cells) {
                if (!cell.HasLogic())
                    continue;
                EXPECT_EQ(cell.argument, r + rows * column++) << key;
                EXPECT_EQ(label(cell), labelOf(cell.argument)) << key;
                EXPECT_EQ(LogicName(cell.logic), "Flex0");
                ++total;
            }
        }
        EXPECT_EQ(total, count) << key;
    };
    check("GI_Sheet_Sel_Mch_TFreq", 10, 50, [&](int v) { return tones.at(size_t(v)); });
    // Codes print with three digits, so value 0 gives "023".
    check("GI_Sheet_Sel_Mch_DTCS", 20, 104, [&](int v) {
        char code[8];
        std::snprintf(code, sizeof code, "%03d", dtcs.at(size_t(v)));
        return std::string(code);
    });

    // The item list has the 50 tones with 71.0 as the third, then USER and OFF.
    std::vector<std::string> items;
    for (const std::string& line : English().Lines("GI_AppItem_TFreq")) {
        // Splits each line at its commas. A line without a comma yields the whole line, and `comma
        // - start` works with npos because substr clamps the length.
        for (size_t start = 0;;) {
            size_t comma = line.find(',', start);
            items.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // The expected list is the 50 tones with "71.0" inserted third, then "USER" and "OFF": 53
    // items over 6 lines.
    std::vector<std::string> expected = tones;
    expected.insert(expected.begin() + 2, "71.0");
    expected.insert(expected.end(), {"USER", "OFF"});
    EXPECT_EQ(English().Lines("GI_AppItem_TFreq").size(), 6u);
    EXPECT_EQ(items, expected);
}

TEST_F(EnglishOverlay, CharacterTablesCountUpTheReceiversCodes)
{
    // English offers codes 16 to 127 and 240 to 255, which is 128 codes. Japanese adds 160 to 223,
    // which makes 192.
    std::vector<int> english;
    for (int c = 16; c < 128; ++c)
        english.push_back(c);
    std::vector<int> japanese = english;
    for (int c = 160; c < 224; ++c)
        japanese.push_back(c);
    for (int c = 240; c < 256; ++c) {
        english.push_back(c);
        japanese.push_back(c);
    }
    for (const auto& [key, codes] : {std::pair{std::string("GI_Sheet_Sel_Text"), english},
                                     std::pair{std::string("GI_Sheet_Sel_Text_JPN"), japanese}}) {
        ParsedSheet sheet = ParseSheet(English(), key);
        EXPECT_EQ(EffectivePopupMenu(*sheet.basic), "GI_PMenu_NoItem");
        ASSERT_FALSE(sheet.lines.empty());
        // Row 0 holds the usage hint in its second cell, and the code rows start at row 1.
        EXPECT_EQ(TextOf(sheet.lines[0].cells.at(1)), "[Space Key]:Pickup, [Enter]:Finish");
        std::vector<int> seen;
        for (size_t r = 1; r < sheet.lines.size(); ++r) {
            int inRow = 0;
            for (const cmcCellObj& cell : sheet.lines[r].cells) {
                if (!cell.HasLogic())
                    continue;
                ++inRow;
                EXPECT_EQ(LogicName(cell.logic), "Flex0");
                EXPECT_TRUE(cell.Selectable());
                int code = cell.argument;
                seen.push_back(code);
                // A printable character shows itself, whatever escaping it needs in the markup.
                if (code >= 32 && code < 127)
                    EXPECT_EQ(TextOf(cell), std::string(1, char(code))) << key << " code " << code;
                else
                    EXPECT_FALSE(TextOf(cell).empty()) << key << " code " << code;
            }
            // Every code row has 16 bound cells, so English fills 8 rows and Japanese fills 12.
            EXPECT_EQ(inRow, 16) << key << " row " << r;
        }
        EXPECT_EQ(seen, codes) << key;
    }
}

TEST_F(EnglishOverlay, IndexedTextBlocksHaveTheLinesTheirReadersIndex)
{
    // The line counts the program's readers index into. The CSV problem count is Refused's numeric
    // value plus one.
    const std::vector<std::pair<std::string, size_t>> blocks{
        {"GI_Mess_CloneErr_Head", 18}, {"GI_Mess_CloneErr_Check", 8},  {"GI_AppMess_Tv_Ch_Type", 18},
        {"GI_AppInd_MchFuncTitle", 24}, {"GI_AppInd_MchFuncTitle_ColCut", 3}, {"GI_AppInd_CommonTitle", 3},
        {"GI_Sys_MyHelpFile", 2},       {"GI_AppInd_Rec_Opt", 5},       {"GI_AppInd_Rec_Opt_Width", 5},
        {"GI_AppInd_Rec_Opt_Alignment", 5}, {"GI_AppInd_Rec_Buttons", 4}, {"GI_AppInd_Recording_Quality", 3},
        {"GI_AppInd_Rec_File", 4},      {"GI_AppInd_Button_OkCancel", 2}, {"GI_Sys_Printer_PrintingDialog", 3},
        {"GI_AppMess_Csv_Import", 6},   {"GI_AppMess_Csv_Problem", int(CsvProblem::Reason::Refused) + 1}};
    for (const auto& [key, lines] : blocks)
        EXPECT_EQ(English().Lines(key).size(), lines) << key;
    // Fixed lines of the clone error block, checked by their index.
    EXPECT_EQ(English().Lines("GI_Mess_CloneErr_Head").at(2), "Cannot access COM %d.");
    EXPECT_EQ(English().Lines("GI_Mess_CloneErr_Head").at(13), "Receiver version does not match.");
    EXPECT_EQ(English().Keys().front(), "GI_Sys_AppTitle");
    EXPECT_EQ(English().Keys().back(), "End_Of_Ovl");
}

TEST_F(EnglishOverlay, KeysComeInTheirFamiliesOrder)
{
    // The expected key order, family by family. Because the vectors are compared exactly, any
    // added, dropped or moved block fails this test.
    std::vector<std::string> k{
        "GI_Sys_AppTitle", "GI_Sys_AppTitleRev", "GI_Sys_Maker", "GI_Sys_MyHelpFile", "GI_App_InitialFile",
        "GI_App_InitialSetup_Form_Caption", "GI_App_InitialSetup_Memo_Caption", "GI_App_InitialSetup_ComPort_Caption",
        "GI_App_About_Caption", "GI_App_About_Button", "GI_App_About_Text", "GI_App_Help_Close", "GI_Sys_Dialog_FOpen", "GI_Sys_TreeChangeDelay",
        "GI_Sys_Printer_PrintingDialog", "GI_Sys_Printer_NoPrinter", "GI_Sys_Printer_FontPoints",
        "GI_Sys_Printer_Margins", "GI_Sys_Printer_FrameFont", "GI_Sys_Dialog_FPdf", "GI_Sys_Dialog_FCsv",
        "GI_Mess_FileSave_Name", "GI_Mess_Confirm_WriteFile", "GI_Mess_Confirm_WriteAnother", "GI_Mess_FileErr_Headline",
        "GI_Mess_FileErr_FileOpen", "GI_Mess_FileErr_FileAccess", "GI_Mess_FileErr_Model", "GI_Mess_FileErr_Extra",
        "GI_Mess_FileErr_MapRev", "GI_Mess_FileErr_Format", "GI_Mess_FileErr_Coverage", "GI_Mess_FileErr_Data",
        "GI_Mess_FileErr_Newer", "GI_Mess_GotoAdj", "GI_Mess_DataError", "GI_Mess_DataWarn",
        "GI_Mess_Confirm_CloneWrite", "GI_Mess_CloneWrite_Succeeded", "GI_Mess_CloneErr_Head", "GI_Mess_CloneErr_Check",
        "GI_Mess_ComSettingErr_Head", "GI_Mess_Clone_Progress", "GI_Mess_CloneErr_PortHint",
        "GI_Mess_CloneBackup_Failed", "GI_Mess_CloneBackup_Kept", "GI_Mess_CloneBackup_None",
        "GI_Mess_CloneVerify_Failed", "GI_Mess_CloneVerify_Unread", "GI_Mess_CloneWrite_Verified",
        "GI_Mess_CloneTable_Size", "GI_Mess_Clone_Remaining", "GI_Mess_Clone_CancelWrite", "GI_AppMess_Conv_Delete",
        "GI_AppMess_Conv_Overflow", "GI_AppMess_Edit_Refused", "GI_AppMess_Csv_Import", "GI_AppMess_Csv_Problem",
        "GI_AppInd_CommonTitle", "GI_AppInd_MchFuncTitle", "GI_AppInd_MchFuncTitle_ColCut", "GI_AppMess_Tv_Preset",
        "GI_AppMess_Tv_Ch_Type",
        "GI_Form_Main_BasicCell", "GI_Menu_Main_BasicCell", "GI_Menu_Main_Body", "GI_ToolBar_Main_BasicCell",
        "GI_ToolBar_Main_Body", "GI_ToolBar_CEdit_BasicCell", "GI_ToolBar_CEdit_Body", "GI_Tree_Main_BasicCell",
        "GI_Tree_Main_Body", "GI_WarningCheckList"};
    for (const char* menu : {"NoItem", "Edit", "UpDn", "Delete", "Clear", "InsertDelete", "CopyPaste", "Channel_NO_TX", "Channel_Sort",
                             "fAnotherCopy", "CopyOnly"})
        for (const char* part : {"_BasicCell", "_Body"})
            k.push_back(std::string("GI_PMenu_") + menu + part);
    // Each sheet contributes its _Style, _BasicCell and _Cells blocks, in that order.
    auto sheet = [&](const std::string& name) {
        for (const char* part : {"_Style", "_BasicCell", "_Cells"})
            k.push_back("GI_Sheet_" + name + part);
    };
    for (const char* s : {"TopPage", "TreeTop", "CloneInfo"})
        sheet(s);
    k.insert(k.end(), {"CellModel_ciInd", "CellModel_ciDat"});
    for (const char* s : {"MemoryCH", "ScanEdge", "BankName", "BankCH", "Auto_MemoryCH", "TVCH"})
        sheet(s);
    for (const char* s : {"Mch_Dup", "Mch_TSQL_Exp", "Mch_TSQL_Jpn", "Mch_Scan_Skip", "TvCh_Skip", "Mch_Bank_Group",
                          "Mch_TFreq"})
        sheet(std::string("Sel_") + s);
    k.push_back("GI_AppItem_TFreq");
    for (const char* s : {"Mch_DTCS", "Mch_DTCS_Polarity", "Mch_TS_Pitch_Exp", "Mch_TS_Pitch_Jpn", "Mch_Mode_TvCh",
                          "Mch_Mode_Exp", "Mch_Mode_Jpn"})
        sheet(std::string("Sel_") + s);
    sheet("PreSetCH");
    sheet("Recording");
    for (const char* s : {"Recording_Quality", "REC_Quality", "REC_Remote", "REC_PlaySpeed"})
        sheet(std::string("Sel_") + s);
    sheet("Common");
    for (const char* s :
         {"Common_Beep", "Common_Backlight", "Common_DisplayType", "Common_DialFunc", "Common_Power_Save",
          "Common_Skip_Scan", "Common_Attenuator", "Common_AM_Antenna", "Common_FM_Antenna", "Common_RC_BaudRate",
          "Common_RC_Tran", "Common_Noise_Blanker", "Common_ANL", "Common_DE_Emphasis", "Common_Language",
          "Common_Set_Expand", "Common_Key_Lock", "Common_Dial_Speed", "Common_Monitor", "Common_Auto_Power_OFF",
          "Common_Scan_Pause", "Common_Scan_Resume", "Common_Scan_Stop_Beep", "Common_Scope_AF_Output",
          "Common_Wx_Alert", "Misc_OnOff", "Misc_OnOff_I", "Misc_OnOff2", "Misc_OnOff2_I", "Misc_YesNo", "Misc_YesNo2",
          "Misc_YesNo2_I", "Misc_Enable", "Misc_Enable_I"})
        sheet(std::string("Sel_") + s);
    for (const char* s : {"Text", "Text_JPN"}) {
        sheet(std::string("Sel_") + s);
        // Both character sheets are followed by the same two models, so those keys appear twice in
        // Keys().
        k.insert(k.end(), {"CellModel_Tchr", "CellModel_TchP"});
    }
    k.insert(k.end(),
             {"GI_AppInd_Opt_ComSel_Caption", "GI_AppInd_Opt_ComSel_Notice", "GI_AppInd_Opt_ComSel_Buttons",
              "GI_AppInd_Opt_ComSel_SizeOfButtons", "GI_AppInd_Opt_ComSel_OutofRange",
              "GI_AppInd_Rec_File", "GI_AppInd_Rec_FileOpen_Num", "GI_AppInd_Rec_FileOpen_Size",
              "GI_Sys_Dialog_FOpen_SoundData", "GI_Mess_Rec_FileErr_SaveName", "GI_Mess_Rec_FileErr_Num",
              "GI_Mess_Rec_FileErr_Size", "GI_Mess_Rec_FileErr_Add", "GI_Mess_Rec_Confirm_WriteFile",
              "GI_AppInd_Rec_Opt", "GI_AppInd_Rec_Opt_Width", "GI_AppInd_Rec_Opt_Alignment", "GI_AppInd_Rec_Buttons",
              "GI_AppInd_Recording_Quality",
              "GI_AppMess_ChangeModel", "GI_AppMess_ChangeModel_2", "GI_AppInd_OutofCh",
              "GI_AppInd_CharacterEditorCaption", "GI_AppInd_Button_OkCancel", "GI_AppInd_TimerOff",
              "GI_AppInd_TimerOff2"});
    // The shared cell models close the overlay, just before the end marker.
    for (const char* m : {"Basic", "BasicTree", "i0", "iCR", "iCR2", "iCG", "iER", "iChG", "iChI", "iChN", "eWh", "iSp",
                          "iQp", "iQpS", "iSpL", "tipsS", "bMn", "tipsM"})
        k.push_back(std::string("CellModel_") + m);
    k.push_back("End_Of_Ovl");
    EXPECT_EQ(English().Keys(), k);
}
