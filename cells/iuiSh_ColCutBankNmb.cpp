/*
 * Sets the title of the column-cut sheet from the tree item the call names. A bank item takes its
 * title from the image's bank caption, an auto-write/TV/preset item takes a line of a text block,
 * and any other item gives no title. Column cutting is inherited unchanged.
 */
#include "cells/iuiSh_ColCutBankNmb.h"

#include "cells/NameRules.h"
#include "cells/ReceiverSheets.h"
#include "text/cmcGTex.h"

iuiSh_ColCutBankNmb::iuiSh_ColCutBankNmb(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey,
                                         const cmcImageList* markImages, int destination,
                                         const cmcEeprom& image)
    : iuiSh_ColCutNmb(owner, store, std::move(sheetKey), markImages, destination), image_(image)
{
}

void iuiSh_ColCutBankNmb::SetParameters(const std::string& parameters)
{
    // The rows are slots or list positions; the tree item only names the list.
    cuiSheet::SetParameters(parameters);
    // This calls cuiSheet's SetParameters directly, not the one in iuiSh_ColCutNmb, so the base's
    // title index is never read from this call.
    treeItem_ = SheetParameterNumber(parameters, 0);
}

std::string iuiSh_ColCutBankNmb::SheetTitle()
{
    // Example: tree item 5 gives the caption of bank 2.
    if (treeItem_ >= kFirstBankItem && treeItem_ <= kLastBankItem)
        return BankCaption(image_, treeItem_ - kFirstBankItem);
    if (treeItem_ >= kAutoWriteItem && treeItem_ <= kAutoWriteItem + 2)
        return BlockLineOrEmpty(Store(), "GI_AppInd_MchFuncTitle_ColCut", treeItem_ - kAutoWriteItem);
    // An empty title leaves the style's own TitleString in place.
    return {};
}
