#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcEditorWindow.h"
#include "ui/EditorWindows.h"

#include <QWidget>

#include <memory>

class cmcImageList;
class cuiSheet;
class cuiSheetPanel;
struct cmcEvent;

// The selection window: a borderless window that drops down beside the edited cell and shows a
// selection sheet ("GI_Sheet_Sel_..."), framed, so that the pointer tracks the options and one
// click or Enter chooses. The choice goes to the edited cell's logic as a dialog commit and the
// window closes; Escape, a click outside, event 21 and event 1 naming the edited cell's sheet
// close it with the value unchanged. It keeps its own copy of the edited cell, so that it never
// reaches into a sheet that has gone, and deletes itself when it closes.
class cuiFlector final : public QWidget {
    Q_OBJECT
public:
    cuiFlector(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
               const cmcImageList* markImages);
    ~cuiFlector() override;

    [[nodiscard]] cuiSheet& Sheet() const { return *sheet_; }
    [[nodiscard]] cuiSheetPanel& Panel() const { return *panel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void onEvent(void* context, const cmcEvent& event);
    void placeBeside(const clsSheetCellId& edited);

    ui::EditedCellCopy edited_;
    cuiSheetPanel* panel_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
};
