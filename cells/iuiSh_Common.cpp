/*
 * Builds the common-settings sheet through cuiSheet, adding a title of the call's own and four
 * directives that show lines only for some destinations. SetParameters stores the call's number,
 * and both the title and the Only_Current test read it. DirectiveItem passes any other directive
 * on to the base. For a hidden block it sets skipCount_, which cuiSheet then uses to drop that
 * many following lines.
 */
#include "cells/iuiSh_Common.h"

#include "cells/BandIndex.h"
#include "cells/ReceiverSheets.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Compared with the destination code in the Only_USA and Only_USACurrent directives.
constexpr int kUsa = 6;
}

iuiSh_Common::iuiSh_Common(cmcSheetHost& owner, cmcGTex* store, std::string sheetKey,
                           const cmcImageList* markImages, int destination)
    : cuiSheet(owner, nullptr, 0, 0, store, std::move(sheetKey), markImages), destination_(destination)
{
}

void iuiSh_Common::SetParameters(const std::string& parameters)
{
    cuiSheet::SetParameters(parameters);
    argument_ = SheetParameterNumber(parameters, 0);
}

void iuiSh_Common::StyleItem(const std::string& item)
{
    if (item.rfind("TitleString", 0) == 0) {
        if (std::string title = BlockLineOrEmpty(Store(), "GI_AppInd_CommonTitle", argument_);
            !title.empty()) {
            cuiSheet::StyleItem("TitleString=" + title);
            return;
        }
    }
    cuiSheet::StyleItem(item);
}

void iuiSh_Common::DirectiveItem(const std::string& item)
{
    // The directive name runs up to the first blank, or is the whole item when there is no blank.
    size_t blank = item.find(' ');
    std::string name = item.substr(0, blank);
    bool shown;
    if (name == "Only_USA")
        shown = destination_ == kUsa;
    else if (name == "Only_JPN")
        shown = IsJapaneseDestination(destination_);
    else if (name == "Only_Current")
        shown = argument_ == 0;
    else if (name == "Only_USACurrent")
        shown = destination_ == kUsa && argument_ == 0;
    else {
        // Directives this sheet does not know are left to cuiSheet.
        cuiSheet::DirectiveItem(item);
        return;
    }
    // A shown block, or a directive with no count after it, leaves skipCount_ as it was. A
    // negative count is clamped to 0, and text that is not a number reads as 0.
    if (!shown && blank != std::string::npos)
        skipCount_ = std::max(0, int32_t(std::strtol(item.c_str() + blank + 1, nullptr, 10)));
}
