#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcEditorWindow.h"
#include "ui/EditorWindows.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class cuiSheet;
class cuiSheetPanel;
struct cmcEvent;

// The Character Editor: a dialog that edits a name in an edit box (codes without a character
// of their own written "%XX"), shows it in the receiver's dot-matrix font above the box, and
// offers the receiver's characters in a table (the sheet "GI_Sheet_Sel_Text", or "_JPN" for
// Japanese destinations), drawn in the same font. In the table Space or a double-click picks
// the character, typing a character inserts it, Backspace and Escape go back to the edit box
// and Enter finishes; so do Enter in the edit box and OK. Finishing hands the text to the edited
// cell's logic as a dialog commit; Cancel, Escape in the edit box and event 1 naming the edited
// cell's sheet close without a change, event 21 finishes. The dialog keeps a copy of the edited
// cell and deletes itself when it closes.
class cuiFText final : public QDialog, private cmcCellHandler {
    Q_OBJECT
public:
    cuiFText(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage);
    ~cuiFText() override;

    [[nodiscard]] QLineEdit& Edit() const { return *edit_; }
    [[nodiscard]] cuiSheet& Table() const { return *table_; }
    [[nodiscard]] cuiSheetPanel& TablePanel() const { return *panel_; }
    [[nodiscard]] QPushButton& OkButton() const { return *ok_; }
    // Hands the text to the edited cell and closes.
    void Finish();

private:
    class Preview;
    static void onEvent(void* context, const cmcEvent& event);
    int Dispatch(clsSheetCellId& id, int mode) override;
    void insertCode(uint8_t code);

    ui::EditedCellCopy edited_;
    int32_t fieldLength_ = 0;
    int32_t destination_ = 16;
    bool finished_ = false;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    cuiSheetPanel* panel_ = nullptr;
    std::unique_ptr<cuiSheet> table_;
};
