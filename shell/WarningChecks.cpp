/*
 * Reads the warning-check list line by line, parses each line into a cell, lets the cell logic
 * display it as the given owner would, and keeps the cell's call text with the error and warning
 * marks the logic set on its id.
 */
#include "shell/WarningChecks.h"

#include "markup/CellParser.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "text/cmcGTex.h"

std::vector<WarningCheck> RunWarningChecks(cmcCellHandler& logic, void* owner)
{
    std::vector<WarningCheck> checks;
    for (int i = 0;; ++i) {
        std::string line = GText("GI_WarningCheckList", i);
        if (!line.empty() && line[0] == '#')
            break;
        // A fresh cell and id for every line, so no text or mark carries over from the entry
        // before.
        cmcCellObj cell;
        SplitCell(line, cell, nullptr, nullptr);
        clsSheetCellId id;
        id.owner = owner;
        id.cell = &cell;
        logic.Dispatch(id, cmcCellHandler::Display);
        checks.push_back(WarningCheck{cell.logicText.value_or(std::string()), id.Has(clsSheetCellId::ErrorMark),
                                      id.Has(clsSheetCellId::WarningMark)});
    }
    return checks;
}
