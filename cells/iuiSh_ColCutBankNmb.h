#pragma once

#include "cells/iuiSh_ColCutNmb.h"

class cmcEeprom;

// The column-cut sheet of the bank, auto-write, TV and preset lists, opened by a call
// "[St_CCBank]SHEET,n" for tree item n: 3..28 is bank n - 3, titled with the bank's caption
// from the image; 29, 30 and 31 are the auto-write, TV and preset lists, titled from
// "GI_AppInd_MchFuncTitle_ColCut". The columns are cut as on the other column-cut sheets.
class iuiSh_ColCutBankNmb : public iuiSh_ColCutNmb {
public:
    static constexpr int kFirstBankItem = 3;
    static constexpr int kLastBankItem = 28;
    static constexpr int kAutoWriteItem = 29;

    // The image is read for the bank caption while the sheet is built; it is not kept.
    iuiSh_ColCutBankNmb(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey,
                        const cmcImageList* markImages, int destination, const cmcEeprom& image);

    void SetParameters(const std::string& parameters) override;

    [[nodiscard]] int TreeItem() const { return treeItem_; }

protected:
    [[nodiscard]] std::string SheetTitle() override;

private:
    const cmcEeprom& image_;
    int treeItem_ = -1;
};
