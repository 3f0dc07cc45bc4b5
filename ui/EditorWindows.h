#pragma once

#include "markup/cmcEditorWindow.h"

#include <cstdint>
#include <string>

class QWidget;
class cmcCellObj;
class cmcImageList;
struct clsSheetCellId;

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
} // namespace ui
