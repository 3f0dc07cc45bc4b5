#pragma once

#include "markup/cmcEditorWindow.h"

#include <cstdint>

class QWidget;
class cmcImageList;

namespace ui {
// Opens the window a value editor asks for (selection window, Character Editor or bits dialog)
// over the edited cell; each window deletes itself when it closes. False when the request names
// no cell.
bool OpenEditorWindow(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
                      const cmcImageList* markImages);
} // namespace ui
