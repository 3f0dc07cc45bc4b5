#pragma once

#include "markup/cuiSheet.h"

#include <string>

// A channel sheet whose columns depend on the destination, opened by a call
// "[St_ColCut]SHEET,t,c": the title is line t of "GI_AppInd_MchFuncTitle" and the rows count
// from channel c (the argument base). Outside Japan the train-tone column and its separator
// are cut: a cut column gets width 0, so does a 1-pixel separator left of it, and the cells of
// a zero-width column can no longer be selected.
class iuiSh_ColCutNmb : public cuiSheet {
public:
    iuiSh_ColCutNmb(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey, const cmcImageList* markImages,
                    int destination);

    void SetParameters(const std::string& parameters) override;
    void StyleItem(const std::string& item) override;
    void BuildCells() override;

protected:
    // The title that replaces the style's; empty keeps the style's own.
    [[nodiscard]] virtual std::string SheetTitle();
    // Whether a cell's column is cut.
    [[nodiscard]] virtual bool Cuts(const cmcCellObj& cell) const;

    int destination_ = 16;

private:
    int titleIndex_ = 0;
};
