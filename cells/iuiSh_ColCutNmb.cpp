/*
 * Builds a channel sheet through cuiSheet and then hides the columns that hold certain logic cells
 * when the destination is not Japanese. SetParameters reads the title index and argument base from
 * the call. StyleItem swaps the style's title for one of the call's own. BuildCells first lets the
 * base build the grid, then zeroes widths and disables selection. Subclasses change the title
 * through SheetTitle and the cutting rule through Cuts.
 */
#include "cells/iuiSh_ColCutNmb.h"

#include "cells/BandIndex.h"
#include "cells/ReceiverSheets.h"
#include "markup/NameTables.h"
#include "text/cmcGTex.h"

#include <vector>

iuiSh_ColCutNmb::iuiSh_ColCutNmb(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey,
                                 const cmcImageList* markImages, int destination)
    : cuiSheet(owner, nullptr, 0, 0, store, std::move(sheetKey), markImages), destination_(destination)
{
}

void iuiSh_ColCutNmb::SetParameters(const std::string& parameters)
{
    cuiSheet::SetParameters(parameters);
    // Parameter 0 is the title line and parameter 1 is the first channel of the rows.
    titleIndex_ = SheetParameterNumber(parameters, 0);
    argumentBase_ = SheetParameterNumber(parameters, 1);
}

std::string iuiSh_ColCutNmb::SheetTitle()
{
    return BlockLineOrEmpty(Store(), "GI_AppInd_MchFuncTitle", titleIndex_);
}

void iuiSh_ColCutNmb::StyleItem(const std::string& item)
{
    // An rfind at position 0 is a prefix test: only items that start with "TitleString" are
    // considered.
    if (item.rfind("TitleString", 0) == 0) {
        // Without a title of the call's own the style's stays.
        if (std::string title = SheetTitle(); !title.empty()) {
            cuiSheet::StyleItem("TitleString=" + title);
            return;
        }
    }
    cuiSheet::StyleItem(item);
}

bool iuiSh_ColCutNmb::Cuts(const cmcCellObj& cell) const
{
    // Both logic codes are looked up once, on the first call, and then shared by every sheet.
    static const int32_t train = LookupLogic("CL_Mch_Air_Freq");
    static const int32_t pillar = LookupLogic("CL_Misc_QuarterPillarSpecial");
    return !IsJapaneseDestination(destination_) && (cell.logic == train || cell.logic == pillar);
}

void iuiSh_ColCutNmb::BuildCells()
{
    // The base builds the grid first, so the column widths read below already exist.
    cuiSheet::BuildCells();
    cmcGridPort& grid = *Grid();

    // A column is cut as soon as any one of its rows holds a cut cell; the inner loop stops at
    // that row.
    std::vector<bool> cut(size_t(ColCount()), false);
    for (int32_t c = 0; c < ColCount(); ++c)
        for (int32_t r = 0; r < RowCount() && !cut[size_t(c)]; ++r)
            cut[size_t(c)] = Cuts(CellAt(c, r));

    // A separator is as wide as a column that nothing widens: one pixel, or the printer's unit.
    const int32_t separator = DeviceScale();
    for (int32_t c = 0; c < ColCount(); ++c) {
        if (!cut[size_t(c)])
            continue;
        // The column to the left is zeroed only when it is not cut itself and its width equals
        // exactly one separator unit. Wider columns are left as they are.
        if (c > 0 && !cut[size_t(c - 1)] && grid.ColWidth(c - 1) == separator)
            grid.SetColWidth(c - 1, 0);
        grid.SetColWidth(c, 0);
    }
    // This second pass covers every zero-width column, including any the style had already made
    // zero wide, not only the ones cut above.
    for (int32_t c = 0; c < ColCount(); ++c) {
        if (grid.ColWidth(c) != 0)
            continue;
        for (int32_t r = 0; r < RowCount(); ++r)
            CellAt(c, r).SetState(cmcCellObj::kSelectable, false);
    }
}
