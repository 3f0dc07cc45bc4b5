/*
 * Holds the placeholder cell logic and a process-wide factory slot; CreateActiveCell calls
 * whatever SetActiveCellFactory installed, or makes a cmcPendingCellLogic while the slot is empty.
 */
#include "markup/cmcCellHandler.h"

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"

#include <string>

int cmcPendingCellLogic::Dispatch(clsSheetCellId& id, int mode)
{
    if (mode == Display && id.cell)
        id.outputText = std::to_string(id.cell->logic) + " *Yet*";
    return Nothing;
}

namespace {
cmcActiveCellFactory& factory()
{
    // A function-local static, so the slot exists on first use from any caller.
    static cmcActiveCellFactory f;
    return f;
}
} // namespace

void SetActiveCellFactory(cmcActiveCellFactory f) { factory() = std::move(f); }

std::unique_ptr<cmcCellHandler> CreateActiveCell()
{
    if (factory())
        return factory()();
    return std::make_unique<cmcPendingCellLogic>();
}
