/*
 * Opens the editor window a cell's value editor asks for, and sends that window's answer back to
 * the cell logic. OpenEditorWindow picks the window class from the request's kind. EditedCellCopy
 * gives a window an id bound to a cell it holds itself, with every link back into the sheet
 * cleared. CommitEditorAnswer dispatches the answer text through a new cell handler and then sends
 * the redraw event.
 */
#include "ui/EditorWindows.h"

#include "base/cmcEvMan.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "ui/cuiFlector.h"

namespace ui {

namespace {
// kEvRedraw is sent through EvMan after each commit; kEvOwnerClosing is only matched in
// OwnerClosing.
constexpr uint8_t kEvRedraw = 13;
constexpr uint8_t kEvOwnerClosing = 1;
}

bool OpenEditorWindow(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
                      const cmcImageList* markImages)
{
    // The binding and its cell are both required; without either, no window opens.
    if (!request.edited || !request.edited->cell)
        return false;
    switch (request.kind) {
    case cmcEditorWindowRequest::Kind::Selection:
        new cuiFlector(owner, request, fontPercentage, markImages);
        return true;
    case cmcEditorWindowRequest::Kind::CharacterEditor:
        new cuiFText(owner, request, fontPercentage);
        return true;
    case cmcEditorWindowRequest::Kind::BitsDialog:
        new cuiFBitsR(owner, request, fontPercentage);
        return true;
    }
    // Reached only for a kind value outside the three enumerators.
    return false;
}

void CommitEditorAnswer(const cmcCellObj& cell, const clsSheetCellId& edited, const std::string& text)
{
    // The id handed to the handler points at this local cell, filled by CopyCell, and not at the
    // caller's cell; the local cell lives only until the function returns.
    cmcCellObj copy;
    CopyCell(copy, cell);
    clsSheetCellId id;
    id.cell = &copy;
    id.parameterText = edited.parameterText;
    id.callText = edited.callText;
    id.sheetId = edited.sheetId;
    // Only these fields are taken from edited; the others keep the values of a default-constructed
    // clsSheetCellId.
    id.origin = clsSheetCellId::OriginChoice;
    id.inputText = text;
    // A new handler is made for each commit and destroyed when the function returns, after
    // Dispatch has finished.
    std::unique_ptr<cmcCellHandler> logic = CreateActiveCell();
    logic->Dispatch(id, cmcCellHandler::Activation);
    // The redraw is sent after the dispatch, so the sheets paint what the handler produced.
    EvMan().Send(kEvRedraw);
}

// id starts as a full copy of edited, and ownerSheet keeps the sheet id for OwnerClosing.
EditedCellCopy::EditedCellCopy(const clsSheetCellId& edited) : id(edited), ownerSheet(edited.sheetId)
{
    // When edited has no cell, cell stays default-constructed, but id is still pointed at it.
    if (edited.cell)
        CopyCell(cell, *edited.cell);
    id.cell = &cell;
    id.caller = nullptr;
    id.canvas = nullptr;
    id.redraw = nullptr;
    id.reopenEditor = nullptr;
}

bool EditedCellCopy::OwnerClosing(const cmcEvent& event) const
{
    // A sheet id of 0 never matches, so a copy made from an unbound edit ignores every
    // owner-closing event.
    return event.id == kEvOwnerClosing && ownerSheet != 0 && event.value1 == ownerSheet;
}

} // namespace ui
