/*
 * Builds the bits dialog's sheet as text-store lines, taking each header label from BitLabel and
 * giving each CL_FBits cell its bit number as the argument.
 */
#include "cells/BitsDialogSheet.h"

#include <cstdio>

std::string BitLabel(int bit, int labelStyle)
{
    char text[16];
    switch (labelStyle) {
    case 1: std::snprintf(text, sizeof text, "%X", unsigned(bit)); break;
    // Only the last digit shows: bit 10 reads 0, bit 12 reads 2.
    case 2: std::snprintf(text, sizeof text, "%d", bit % 10); break;
    case 3: std::snprintf(text, sizeof text, "%c", char('A' + bit - 1)); break;
    case 4: std::snprintf(text, sizeof text, "B%d", bit); break;
    default: std::snprintf(text, sizeof text, "%d", bit); break;
    }
    return text;
}

std::vector<std::string> BitsDialogSheetLines(const std::string& key, int firstBit, int lastBit, int labelStyle)
{
    std::string header = "{($iChN)}\\_|";
    std::string cells = "{($iChN)}\\_|";
    // Style 4 lists bits from last to first, so the loop index counts positions, not bits.
    const bool down = labelStyle == 4;
    for (int i = 0; i <= lastBit - firstBit; ++i) {
        const int bit = down ? lastBit - i : firstBit + i;
        header += "{($iChI)}" + BitLabel(bit, labelStyle) + "|";
        cells += "{($eWh)^(%CL_FBits[" + std::to_string(bit) + "])}9|";
        // Bits are separated by a blank header cell and a $iQp cell, with none after the last, so
        // n bits give 2n - 1 columns beside the fixed first one.
        if (i < lastBit - firstBit) {
            header += "|";
            cells += "{($iQp)}|";
        }
    }
    return {"#" + key + "_Style",
            "(FixedCols=1)(FixedRows=1)",
            "#" + key + "_BasicCell",
            "{($Basic)(PopupMenu=GI_PMenu_NoItem)}",
            "#" + key + "_Cells",
            header,
            cells,
            "#End"};
}
