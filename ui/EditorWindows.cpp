#include "ui/EditorWindows.h"

#include "markup/clsSheetCellId.h"
#include "ui/cuiFlector.h"

namespace ui {

bool OpenEditorWindow(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
                      const cmcImageList* markImages)
{
    if (!request.edited || !request.edited->cell)
        return false;
    switch (request.kind) {
    case cmcEditorWindowRequest::Kind::Selection:
        new cuiFlector(owner, request, fontPercentage, markImages);
        return true;
    default:
        return false;
    }
}

} // namespace ui
