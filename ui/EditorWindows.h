#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcEditorWindow.h"

#include <cstdint>
#include <string>

class QWidget;
class cmcImageList;
struct cmcEvent;

namespace ui {
// Opens the window a value editor asks for (selection window, Character Editor or bits dialog)
// over the edited cell; each window deletes itself when it closes. False when the request names
// no cell.
bool OpenEditorWindow(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
                      const cmcImageList* markImages);

// A window's answer to the edited cell: the cell logic takes text as a dialog commit on the
// cell's binding (the window's own copy of it) and the sheets redraw. The edited sheet need not
// exist any more.
void CommitEditorAnswer(const cmcCellObj& cell, const clsSheetCellId& edited, const std::string& text);

// An editor window's own copy of the edited cell: bound as the original, but cut off from its
// sheet (no caller, canvas, redraw or editor to reopen), so that the window never reaches into
// a sheet that has gone.
struct EditedCellCopy {
    explicit EditedCellCopy(const clsSheetCellId& edited);
    EditedCellCopy(const EditedCellCopy&) = delete; // id points at this copy's cell
    EditedCellCopy& operator=(const EditedCellCopy&) = delete;

    // Event 1 naming the sheet the cell was edited on: the window must close.
    [[nodiscard]] bool OwnerClosing(const cmcEvent& event) const;

    cmcCellObj cell;
    clsSheetCellId id;
    int32_t ownerSheet = 0;
};
} // namespace ui
