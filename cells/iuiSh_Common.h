#pragma once

#include "markup/cuiSheet.h"

#include <string>

// The common-settings sheet, opened by "[St_Common]SHEET,n": the title is line n of
// "GI_AppInd_CommonTitle", and directive lines ":(Only_USA k)", ":(Only_JPN k)",
// ":(Only_Current k)" and ":(Only_USACurrent k)" leave out the next k lines unless the
// destination is the USA's, a Japanese one, the sheet is the current-settings one (n = 0), or
// both of the first and the last.
class iuiSh_Common : public cuiSheet {
public:
    iuiSh_Common(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey, const cmcImageList* markImages,
                 int destination);

    void SetParameters(const std::string& parameters) override;
    void StyleItem(const std::string& item) override;
    void DirectiveItem(const std::string& item) override;

    [[nodiscard]] int SheetArgument() const { return argument_; }

private:
    int destination_ = 16;
    int argument_ = 0;
};
