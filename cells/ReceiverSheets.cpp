/*
 * Turns a sheet call into the sheet object that shows it, and reads small pieces of a call's data.
 * CreateSheetForCallText parses the call text and asks CreateReceiverSheet for a receiver sheet by
 * the call's kind. When that gives none it falls back to CreateSheetForCall, then sets the call
 * text and parameters before the caller builds the sheet.
 */
#include "cells/ReceiverSheets.h"

#include "cells/indCallSheet.h"
#include "cells/iuiSh_ColCutBankNmb.h"
#include "cells/iuiSh_ColCutNmb.h"
#include "cells/iuiSh_Common.h"
#include "markup/CellParser.h"
#include "text/cmcGTex.h"

#include <cstdlib>

std::unique_ptr<cuiSheet> CreateReceiverSheet(std::string_view style, cmcSheetHost& owner, cmcGTex* store,
                                              const std::string& sheetKey, const cmcImageList* markImages,
                                              int destination, const cmcEeprom& image)
{
    if (style == "St_Common")
        return std::make_unique<iuiSh_Common>(owner, store, sheetKey, markImages, destination);
    if (style == "St_ColCut")
        return std::make_unique<iuiSh_ColCutNmb>(owner, store, sheetKey, markImages, destination);
    if (style == "St_CCBank")
        return std::make_unique<iuiSh_ColCutBankNmb>(owner, store, sheetKey, markImages, destination, image);
    return nullptr;
}

int SheetParameterNumber(const std::string& parameters, int position)
{
    size_t start = 0;
    // Each pass skips past one comma, so start lands on field `position`: for "3,17,x" and
    // position 1, strtol reads "17,x" and gives 17. Text that strtol cannot read also gives 0.
    for (int i = 0; i < position; ++i) {
        start = parameters.find(',', start);
        if (start == std::string::npos)
            return 0;
        ++start;
    }
    return int(std::strtol(parameters.c_str() + start, nullptr, 10));
}

std::string BlockLineOrEmpty(cmcGTex& store, const std::string& key, int n)
{
    for (int i = 0; i <= n; ++i) {
        std::string line = store.GetText(key, i);
        if (!line.empty() && line[0] == '#')
            return {};
        if (i == n)
            return line;
    }
    return {};
}

std::unique_ptr<cuiSheet> CreateSheetForCallText(cmcSheetHost& owner, const std::string& callText,
                                                 const cmcImageList* markImages, int destination,
                                                 const cmcEeprom& image)
{
    SheetCall call = ParseSheetCall(callText);
    // No text store is passed here; the parsed kind alone selects the receiver sheet.
    std::unique_ptr<cuiSheet> sheet =
        CreateReceiverSheet(call.kind, owner, nullptr, call.key, markImages, destination, image);
    if (!sheet)
        sheet = CreateSheetForCall(owner, callText, markImages);
    sheet->SetCallText(callText);
    sheet->SetParameters(call.parameters);
    return sheet;
}
