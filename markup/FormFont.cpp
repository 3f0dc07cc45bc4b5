/*
 * Parses the main form's basic cell definition and returns its font, or the default font when it
 * has none.
 */
#include "markup/FormFont.h"

#include "markup/CellParser.h"
#include "text/cmcGTex.h"

cmcFont MainFormFont()
{
    cmcCellObj cell;
    SplitCell(GText("GI_Form_Main_BasicCell", 0), cell, nullptr, nullptr);
    return cell.font.value_or(cmcFont{});
}
