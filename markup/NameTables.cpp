/*
 * Builds the markup's name lookups from the fixed lists and answers questions in both directions:
 * name to number and number to name. Category and logic names go into one shared hash dictionary,
 * with categories marked by an extra bit, and colour names go into a second one. Both dictionaries
 * are function-local statics, built on first use and only read afterwards. LookupCategory and
 * LookupLogic stop the program on a name of the wrong kind or one not in the list, while
 * ParseColor merely reports a miss. The reverse lookups return empty text for any number outside
 * the list.
 */
#include "markup/NameTables.h"

#include "markup/cmcHash.h"
#include "platform/Fatal.h"

// A category's number is its index here, and LookupCategory returns that index, so inserting or
// reordering a name shifts the number of every later one.
const std::array<const char*, kCategoryCount> kCategoryNames = {
    "CT_Null", "CT_PopupMenu", "CT_Conv", "CT_BankCh", "CT_AmwCh", "CT_TvCh", "CT_PreSetCh",
};

// The index is the logic number, as with the categories. The array type rejects more initialisers
// than kLogicCount, but fewer would still compile and leave the trailing entries null.
const std::array<const char*, kLogicCount> kLogicNames = {
    "CL_Null", "Flex0", "FlexSpace", "FlexKeyOpt", "CL_FlexMarking", "CL_Menu_File_New",
    "CL_Menu_File_Open", "CL_Menu_File_Save", "CL_Menu_File_SaveAs", "CL_Menu_File_Open_SoundData",
    "CL_Menu_File_Save_SoundData", "CL_Menu_File_Print_Current", "CL_Menu_File_Print_All",
    "CL_Menu_File_Recent", "CL_Menu_File_Exit", "CL_Menu_Edit_Top", "CL_Menu_View_FontSize",
    "CL_Menu_View_ToolBar", "CL_Menu_Port_Com", "CL_Menu_Port_Usb", "CL_Menu_Com_Speed",
    "CL_Menu_Clone_Read", "CL_Menu_Clone_Write", "CL_Menu_Clone_Read_SoundData",
    "CL_Menu_Clone_Write_SoundData", "CL_Menu_Clone_Info", "CL_Menu_Clone_Adj", "CL_Menu_TV",
    "CL_Help_About", "CL_Help_Contents", "CL_Menu_Debug_Compare", "CL_Menu_Debug_CorrectComp",
    "CL_Menu_Debug_CautionCorrectComp", "CL_Menu_Debug_Window", "CL_Menu_Debug_EeWindow",
    "CL_EeDebugWin_Adr", "CL_EeDebugWin_0", "CL_EeDebugWin_1", "CL_EeDebugWin_2", "CL_EeDebugWin_3",
    "CL_EeDebugWin_4", "CL_EeDebugWin_5", "CL_EeDebugWin_6", "CL_EeDebugWin_7", "CL_EeDebugWin_8",
    "CL_EeDebugWin_9", "CL_EeDebugWin_A", "CL_EeDebugWin_B", "CL_EeDebugWin_C", "CL_EeDebugWin_D",
    "CL_EeDebugWin_E", "CL_EeDebugWin_F", "CallSheet", "CL_Check_MemoryCH0", "CL_Check_MemoryCH1",
    "CL_Check_MemoryCH2", "CL_Check_MemoryCH3", "CL_Check_MemoryCH4", "CL_Check_MemoryCH5",
    "CL_Check_MemoryCH6", "CL_Check_MemoryCH7", "CL_Check_MemoryCH8", "CL_Check_MemoryCH9",
    "CL_Check_MemoryCHS", "CL_Check_BankCHA", "CL_Check_BankCHB", "CL_Check_BankCHC", "CL_Check_BankCHD",
    "CL_Check_BankCHE", "CL_Check_BankCHF", "CL_Check_BankCHG", "CL_Check_BankCHH", "CL_Check_BankCHI",
    "CL_Check_BankCHJ", "CL_Check_BankCHK", "CL_Check_BankCHL", "CL_Check_BankCHM", "CL_Check_BankCHN",
    "CL_Check_BankCHO", "CL_Check_BankCHP", "CL_Check_BankCHQ", "CL_Check_BankCHR", "CL_Check_BankCHS",
    "CL_Check_BankCHT", "CL_Check_BankCHU", "CL_Check_BankCHV", "CL_Check_BankCHW", "CL_Check_BankCHX",
    "CL_Check_BankCHY", "CL_Check_BankCHZ", "CL_Check_AmwCH", "CL_Check_TVCH", "CL_Check_PreSetCH",
    "CL_CloneInfo_Comment", "CL_CloneInfo_Destination", "CL_CloneInfo_Rx_Expansion", "CL_CloneInfo_FccInh",
    "CL_Debug_Info_Rx_Expansion", "CL_Debug_Info_FccInh", "CL_Debug_Info_Destination", "CL_Debug_Language",
    "CL_Debug_ICS_LOAD", "CL_PMenu_NoItem", "CL_PMenu_Edit", "CL_PMenu_Help", "CL_PMenu_Copy",
    "CL_PMenu_Paste", "CL_PMenu_CarryUp", "CL_PMenu_CarryDown", "CL_PMenu_Clear", "CL_PMenu_Delete",
    "CL_PMenu_Insert", "CL_FBits", "CL_Misc_ChNo_0Base", "CL_Misc_ChNo_1Base", "CL_Misc_QuarterPillar",
    "CL_Misc_QuarterPillarSpecial", "CL_Mch_No", "CL_Mch_CH_Atr", "CL_Mch_CH_Inh", "CL_Bank_Name",
    "CL_Mch_Select_ChNo", "CL_Mch_Freq", "CL_Mch_Dup", "CL_Mch_Offset_Freq", "CL_Mch_Name",
    "CL_Mch_FMTS_Pitch", "CL_Mch_SSBTS_Pitch", "CL_Mch_Decode", "CL_Mch_TSQL_Freq", "CL_Mch_DTCS",
    "CL_Mch_DTCS_Polarity", "CL_Mch_Air_Freq", "CL_Mch_Bank_Group", "CL_Mch_Bank_ChNo", "CL_Mch_Mode",
    "CL_Mch_Scan_Skip", "CL_AmwCh_No", "CL_AmwCh_CH_Atr", "CL_AmwCh_CH_Inh", "CL_AmwCh_Freq",
    "CL_AmwCh_Dup", "CL_AmwCh_Offset_Freq", "CL_AmwCh_Name", "CL_AmwCh_TS_Pitch", "CL_AmwCh_Decode",
    "CL_AmwCh_TSQL_Freq", "CL_AmwCh_DTCS", "CL_AmwCh_DTCS_Polarity", "CL_AmwCh_Air_Freq",
    "CL_AmwCh_Mca_Freq", "CL_AmwCh_Mode", "CL_TvCh_No", "CL_TvCh_CH_Atr", "CL_TvCh_CH_Inh", "CL_TvCh_Freq",
    "CL_TvCh_Name", "CL_TvCh_Mode", "CL_Recording_Name", "CL_Recording_Quality", "CL_Recording_Time",
    "CL_Common_REC_Quality", "CL_Common_REC_Remote", "CL_Common_REC_PlaySpeed", "CL_Common_Beep",
    "CL_Common_Beep_Level", "CL_Common_Backlight", "CL_Common_DisplayType", "CL_Common_Prio_Scan",
    "CL_Common_DialFunc", "CL_Common_Power_Save", "CL_Common_Noise_Blanker", "CL_Common_ANL",
    "CL_Common_Language", "CL_Common_DE_Emphasis", "CL_Common_AM_Antenna", "CL_Common_FM_Antenna",
    "CL_Common_RC_Address", "CL_Common_RC_BaudRate", "CL_Common_RC_Tran", "CL_Common_Bank_AJ",
    "CL_Common_Bank_KT", "CL_Common_Bank_UZ", "CL_Common_Set_Expand", "CL_Common_Key_Lock",
    "CL_Common_Dial_Speed", "CL_Common_Monitor", "CL_Common_Auto_Power_OFF", "CL_Common_Scan_Pause",
    "CL_Common_Scan_Resume", "CL_Common_Scan_Stop_Beep", "CL_Common_Scope_AF_Output", "CL_Common_Contrast",
    "CL_Common_Wx_Alert_DA", "CL_Common_Wx_Alert_DB", "CL_Common_Wx_Alert_S", "CL_Common_CLONE_COMMENT",
    "CL_Common_Skip_Scan", "CL_Common_Attenuator", "CL_Menu_Edit_Undo", "CL_Menu_Edit_Redo",
    "CL_Menu_Option_Backup", "CL_Menu_Option_Verify", "CL_PMenu_SortFrequency", "CL_PMenu_SortName",
};

// Looked up only by name through colours(), which stores the index, so duplicate values such as
// clGray and clDkGray, or clSilver and clLtGray, do not conflict.
const std::array<ColorName, kColorCount> kColorNames = {{
    {"clAqua", 0x00FFFF00},
    {"clBlack", 0x00000000},
    {"clBlue", 0x00FF0000},
    {"clDkGray", 0x00808080},
    {"clFuchsia", 0x00FF00FF},
    {"clGray", 0x00808080},
    {"clGreen", 0x00008000},
    {"clLime", 0x0000FF00},
    {"clLtGray", 0x00C0C0C0},
    {"clMaroon", 0x00000080},
    {"clNavy", 0x00800000},
    {"clOlive", 0x00008080},
    {"clPurple", 0x00800080},
    {"clRed", 0x000000FF},
    {"clSilver", 0x00C0C0C0},
    {"clTeal", 0x00808000},
    {"clWhite", 0x00FFFFFF},
    {"clYellow", 0x0000FFFF},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHightlightText", 0x8000000E}, // sic: the definitions and their users spell it so
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
}};

namespace {

// Category and logic names live in one dictionary; a category's value carries this mark so
// that a logic name is not taken for a category or the other way round.
constexpr int32_t kCategoryMark = 0x10000;

// Each category is stored as kCategoryMark | index and each logic name as its bare index. For
// example, CT_TvCh (index 5) is stored as 0x10005, while CL_Menu_File_New (also index 5) is stored
// as 5. The mark bit alone tells them apart, and it cannot collide with a logic number because
// kLogicCount is far below 0x10000.
const cmcHash& names()
{
    // The lambda runs once, on the first call to names(); every later call returns the same table.
    static const cmcHash table = [] {
        // 1031 buckets for the 212 names inserted below (7 categories plus 205 logic names).
        cmcHash t(1031);
        for (int32_t i = 0; i < kCategoryCount; ++i)
            t.Insert(kCategoryNames[size_t(i)], kCategoryMark | i);
        for (int32_t i = 0; i < kLogicCount; ++i)
            t.Insert(kLogicNames[size_t(i)], i);
        return t;
    }();
    return table;
}

// Maps each colour name to its index in kColorNames rather than to its value; ParseColor then
// reads the value from the array.
const cmcHash& colours()
{
    static const cmcHash table = [] {
        cmcHash t(101);
        for (int32_t i = 0; i < kColorCount; ++i)
            t.Insert(kColorNames[size_t(i)].name, i);
        return t;
    }();
    return table;
}

} // namespace

// An empty name means no category and yields kCategoryCount (7) without any lookup. A name that is
// found but lacks the mark, such as "Flex0", is a logic name and is just as fatal as an unknown
// one.
int32_t LookupCategory(std::string_view name)
{
    if (name.empty())
        return kCategoryCount;
    const int32_t* value = names().Find(name);
    if (!value || !(*value & kCategoryMark))
        platform::fatal("Cannot use the specified category.\n'" + std::string(name) + "'");
    // Strips the mark to recover the index: 0x10005 becomes 5.
    return *value & ~kCategoryMark;
}

// Mirrors LookupCategory: an empty name gives kLogicCount (205), and a found value carrying the
// mark, such as "CT_Conv", is rejected like an unknown name.
int32_t LookupLogic(std::string_view name)
{
    if (name.empty())
        return kLogicCount;
    const int32_t* value = names().Find(name);
    if (!value || (*value & kCategoryMark))
        platform::fatal("Cannot use the specified cell.\n'" + std::string(name) + "'");
    // Logic values are stored unmarked, so the found value is already the index.
    return *value;
}

// Both bounds are checked, so the "no category" value 7 and any negative number give empty text
// instead of indexing past the array.
std::string CategoryName(int32_t category)
{
    return category >= 0 && category < kCategoryCount ? kCategoryNames[size_t(category)] : "";
}

// Same range rule as CategoryName, so the "no logic" value 205 gives empty text.
std::string LogicName(int32_t logic)
{
    return logic >= 0 && logic < kLogicCount ? kLogicNames[size_t(logic)] : "";
}

// Unlike the two lookups above, an unknown name is not fatal. colour is written only on a hit, so
// the caller's previous value survives a miss.
bool ParseColor(std::string_view name, uint32_t& colour)
{
    const int32_t* index = colours().Find(name);
    if (!index)
        return false;
    colour = kColorNames[size_t(*index)].value;
    return true;
}
