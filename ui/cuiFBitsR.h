#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcEditorWindow.h"
#include "ui/EditorWindows.h"
#include "text/Overlay.h"
#include "text/cmcGTex.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QPushButton;
class cuiSheet;
class cuiSheetPanel;
struct cmcEvent;

// The bits dialog: one cell per bit of the edited bits field under a header of the bits' labels,
// on a sheet made for it at run time. Space, a double-click or a bit's label toggles a bit,
// Backspace turns them all around; Enter and OK hand the value to the edited cell's logic as a
// dialog commit (its decimal text), Escape and Cancel close without a change. Event 1 naming the
// edited cell's sheet closes it, event 21 finishes it. It keeps a copy of the edited cell and
// deletes itself when it closes.
class cuiFBitsR final : public QDialog, private cmcCellHandler {
    Q_OBJECT
public:
    cuiFBitsR(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage);
    ~cuiFBitsR() override;

    [[nodiscard]] uint32_t Value() const { return value_; }
    [[nodiscard]] cuiSheet& Sheet() const { return *sheet_; }
    [[nodiscard]] cuiSheetPanel& Panel() const { return *panel_; }
    [[nodiscard]] QPushButton& OkButton() const { return *ok_; }
    void Finish();

private:
    static void onEvent(void* context, const cmcEvent& event);
    int Dispatch(clsSheetCellId& id, int mode) override;
    void toggle(int bit);

    ui::EditedCellCopy edited_;
    uint32_t value_ = 0;
    int32_t firstBit_ = 1;
    int32_t lastBit_ = 1;
    int32_t labelStyle_ = 0;
    bool finished_ = false;
    std::vector<std::string> lines_;
    std::vector<const char*> linePointers_;
    cmcGTex store_;
    QPushButton* ok_ = nullptr;
    cuiSheetPanel* panel_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
};
