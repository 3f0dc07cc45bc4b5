#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCanvas.h"
#include "markup/cmcCellCapsule.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcGridPort.h"
#include "markup/cmcSheetHost.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cmcGTex;
struct cmcEvent;

// One page of the editor: a titled grid built from three text-store blocks (key + "_Style",
// "_BasicCell", "_Cells"), one cmcCellCapsule per grid cell, and the cell logic behind the
// bound cells. The sheet owns its cells, its active cell and (through its host) its panels,
// grid and in-place editor; it drives the grid through cmcGridPort and handles everything the
// user does in it. Sheet kinds with extra behaviour derive from it and override the virtual
// steps. Defects of a definition are fatal: "Illegal Cell assign" when the cell block gives no
// columns or rows, "Illegal Cell selection" for a cell addressed outside the grid.
class cuiSheet : public cmcGridEvents, public cmcSheetHostEvents {
public:
    enum MultiSelect { MultiNone = 0, MultiCell = 1, MultiLine = 2 };

    // The event numbers a sheet sends and handles.
    enum Event : uint8_t {
        EvOwnerClosing = 1,
        EvStatusClear = 4,
        EvMenuRefresh = 9,
        EvMenuDrop = 10,
        EvMenuFill = 11,
        EvCurrentCell = 12,
        EvRedraw = 13,
        EvRedrawCategory = 14,
        EvRedrawLogic = 15,
        EvRedrawArgument = 16,
        EvRedrawUpTo = 17,
        EvRedrawFrom = 18,
        EvSelected = 19,
        EvCommitEdit = 21,
        EvImageReplaced = 27,
    };

    // Mask bits of RedrawByMask.
    enum Mask : int32_t {
        SameLogicArgument = 1,
        SameCategory = 2,
        SameLogic = 4,
        SameArgument = 8,
        NeighbourArgument = 16,
        AnyLogic = 32,
        ArgumentFrom = 64,
        ArgumentUpTo = 128,
    };

    static constexpr int32_t kRepeatDelayMs = 30;
    static constexpr int32_t kRepeatDelayStepMs = 6;
    static constexpr int32_t kEditorMaxLength = 1024;
    static constexpr uint32_t kTitleColourDefault = 0x80000011; // clGrayText

    // store null: the global text store. The caller id is copied.
    cuiSheet(cmcSheetHost& owner, const clsSheetCellId* caller, int32_t initialLogic, int32_t initialArgument,
             cmcGTex* store, std::string sheetKey, const cmcImageList* markImages);
    ~cuiSheet() override;
    cuiSheet(const cuiSheet&) = delete;
    cuiSheet& operator=(const cuiSheet&) = delete;

    // The virtual steps, in the order sheet kinds know them.
    virtual void SetParameters(const std::string& parameters);
    virtual void Build();
    virtual void StyleItem(const std::string& item);
    virtual void DirectiveItem(const std::string& item);
    virtual void SetRowSource(int32_t row, int32_t lineIndex);
    virtual void BuildCells();
    virtual void BuildBasicCell();
    virtual void SizeCells(const std::string& blockKey);
    virtual void FillCells(const std::string& blockKey);
    virtual void RowHook(int32_t row);
    virtual void CellHook(int32_t col, int32_t row);
    [[nodiscard]] virtual std::string CallText() const { return callText_; }
    [[nodiscard]] virtual bool Printable() const { return !noPrint_; }

    // The cell logic to use instead of the sheet's own active cell (not owned).
    void SetHandler(cmcCellHandler* handler) { handler_ = handler; }
    void SetFramed(bool framed) { framed_ = framed; }
    void SetPrintCanvas(cmcCanvas* canvas);
    void SetFixedFontHeight(int32_t height) { fixedFontHeight_ = height; }
    void SetViewFontPercentage(int32_t percent) { viewFontPercentage_ = percent; }
    void SetRestorePosition(int32_t col, int32_t row, int32_t leftCol, int32_t topRow);
    void SetCallText(std::string text) { callText_ = std::move(text); }

    [[nodiscard]] cmcCellObj& CellAt(int32_t col, int32_t row) { return CapsuleAt(col, row).cell; }
    [[nodiscard]] cmcCellCapsule& CapsuleAt(int32_t col, int32_t row);
    [[nodiscard]] const cmcCellObj* BasicCell() const { return basicCell_.get(); }

    // command: a character code, 256 (double click), key code * 256, or 0 with a menu value
    // or an input text (the in-place editor's commit).
    void Activate(int32_t col, int32_t row, int32_t command, int32_t menuValue = 0,
                  const std::optional<std::string>& edited = std::nullopt);
    void MoveSelection(int32_t dx, int32_t dy);
    void SelectCell(int32_t col, int32_t row);
    void RedrawByMask(const clsSheetCellId& id, int32_t mask);
    void RedrawByMask(const cmcCellObj& changed, int32_t mask);

    void OpenEditor(int32_t col, int32_t row, const std::string& text, int32_t selectionStart, int32_t selectionLength);
    void CloseEditor(bool refocusGrid);
    // Activates the edited cell with the editor's text; the grid takes the focus back if asked.
    void CommitEditor(bool refocusGrid = false);

    // Read-only views, for the widget side, printing and tests.
    [[nodiscard]] const std::string& SheetKey() const { return key_; }
    [[nodiscard]] const std::string& Parameters() const { return parameters_; }
    [[nodiscard]] const std::string& Title() const { return title_; }
    [[nodiscard]] const std::optional<cmcFont>& TitleFont() const { return titleFont_; }
    [[nodiscard]] uint32_t TitleColour() const { return titleColour_; }
    [[nodiscard]] int32_t StyleFixedCols() const { return fixedCols_; }
    [[nodiscard]] int32_t StyleFixedRows() const { return fixedRows_; }
    [[nodiscard]] int32_t PrintFontRatio() const { return printFontRatio_; }
    [[nodiscard]] int MultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] bool Framed() const { return framed_; }
    [[nodiscard]] int32_t ColCount() const { return colCount_; }
    [[nodiscard]] int32_t RowCount() const { return rowCount_; }
    [[nodiscard]] int32_t FirstSelectableCol() const { return firstSelectableCol_; }
    [[nodiscard]] int32_t FirstSelectableRow() const { return firstSelectableRow_; }
    [[nodiscard]] int32_t ArgumentBase() const { return argumentBase_; }
    [[nodiscard]] const std::vector<int32_t>& RowSources() const { return rowSource_; }
    [[nodiscard]] const std::vector<int32_t>& ColWidths() const { return colWidths_; }
    [[nodiscard]] const std::vector<int32_t>& RowHeights() const { return rowHeights_; }
    [[nodiscard]] const cmcVariables& Variables() const { return variables_; }
    [[nodiscard]] bool MultiSelectionPresent() const { return multiPresent_; }
    [[nodiscard]] cmcGridPort* Grid() const { return grid_; }
    [[nodiscard]] int32_t GridId() const { return gridId_; }
    [[nodiscard]] bool Building() const { return building_; }
    [[nodiscard]] int32_t DeviceScale() const { return deviceScale_; }

    // cmcGridEvents
    void DrawCell(cmcCanvas& canvas, int32_t col, int32_t row, const cmcRect& rect) override;
    bool MaySelect(int32_t col, int32_t row) override;
    bool KeyDown(int key, int shift) override;
    void KeyPress(int character) override;
    void KeyUp(int key, int shift) override;
    void MouseDown(MouseButton button, int shift, int32_t x, int32_t y) override;
    void MouseUp(MouseButton button, int shift, int32_t x, int32_t y) override;
    void MouseMove(int shift, int32_t x, int32_t y) override;
    void DoubleClick() override;
    void Movement(int directions) override;
    void Entered() override;
    void Left() override;

    // cmcSheetHostEvents
    bool EditorKey(int key, int shift) override;
    void EditorFocusLost() override;
    void PopupChosen(int32_t value) override;

protected:
    int32_t argumentBase_ = 0;
    int32_t skipCount_ = 0;
    // The line of the cell block being walked by SizeCells (for directive items).
    int32_t lineIndex_ = 0;
    cmcVariables variables_{};

    [[nodiscard]] cmcGTex& Store() const;

private:
    static void onEvent(void* context, const cmcEvent& event);
    void handleEvent(const cmcEvent& event);
    void resetStyle();
    [[nodiscard]] bool inGrid(int32_t col, int32_t row) const;
    [[nodiscard]] bool selectable(int32_t col, int32_t row) const;
    [[nodiscard]] const cmcFont& fontOf(const cmcCellObj& cell) const;
    [[nodiscard]] cmcSize measure(cmcCanvas& canvas, const cmcFont& font, const std::string& text) const;
    [[nodiscard]] cmcCanvas& measureCanvas();
    // Extra width a cell needs so that its error or warning mark never covers its text, in a row
    // about rowHeight high.
    [[nodiscard]] int32_t markRoom(const cmcCellObj& cell, int32_t rowHeight) const;
    void fillId(clsSheetCellId& id, int32_t col, int32_t row, cmcCanvas* canvas, bool current);
    // The owner of a tag-along cell at (col, row), else (col, row) itself.
    void ownerOfTagAlong(int32_t& col, int32_t row);
    bool cellUnderPointer(int32_t x, int32_t y, int32_t& col, int32_t& row);
    bool step(int32_t& col, int32_t& row, int32_t dx, int32_t dy, bool wrap);
    void updateMultiSelection(int32_t col, int32_t row);
    void setMark(int32_t col, int32_t row, uint8_t bit, bool on);
    void redrawMarked();
    void selectionReport(int32_t col, int32_t row, bool forced);
    // The row arguments of a multi-row selection, top to bottom; empty without one.
    [[nodiscard]] std::vector<int32_t> selectedArguments();
    [[nodiscard]] std::vector<std::pair<int32_t, int32_t>> markedCells();
    // Puts a multi-row selection back on its rows after they moved by dy.
    void restoreMarks(const std::vector<std::pair<int32_t, int32_t>>& marked, int32_t dy);
    void refreshRowMarks();
    // A key that is the shortcut of an enabled item of the current cell's popup menu chooses it.
    bool popupShortcut(int key, int shift);
    void dropPopup();
    void clearStatus();
    void drawMark(cmcCanvas& canvas, const cmcRect& rect, bool error, int32_t x);

    cmcSheetHost& owner_;
    cmcGTex* store_ = nullptr;
    std::string key_;
    std::optional<clsSheetCellId> callerId_;
    const cmcImageList* markImages_ = nullptr;
    cmcCellHandler* handler_ = nullptr;
    int32_t initialLogic_ = 0;
    int32_t initialArgument_ = 0;
    std::string parameters_;
    bool building_ = false;
    int32_t lastPointerX_ = -1;
    int32_t lastPointerY_ = -1;
    cmcCanvas* printCanvas_ = nullptr;
    int32_t deviceScale_ = 1;
    int32_t fixedFontHeight_ = 0;
    int32_t viewFontPercentage_ = 100;
    int32_t restore_[4] = {-1, -1, -1, -1};
    std::string callText_;
    std::string title_;
    std::optional<cmcFont> titleFont_;
    uint32_t titleColour_ = kTitleColourDefault;
    int32_t fixedCols_ = 0;
    int32_t fixedRows_ = 0;
    int32_t printFontRatio_ = 100;
    int multiSelect_ = MultiNone;
    bool framed_ = false;
    bool noPrint_ = false;
    int32_t firstSelectableCol_ = 0;
    int32_t firstSelectableRow_ = 0;
    cmcGridPort* grid_ = nullptr;
    int32_t gridId_ = 0;
    int32_t editorCol_ = -1;
    int32_t editorRow_ = -1;
    bool editorHiding_ = false;
    int32_t lastReportCol_ = -1;
    int32_t lastReportRow_ = -1;
    std::string lastPopupName_;
    bool popupBuilt_ = false;
    std::vector<int32_t> rowSource_;
    int32_t loopStart_ = -1;
    int32_t loopEnd_ = -1;
    int32_t loopCount_ = -1;
    std::vector<int32_t> loopBody_;
    int32_t rowsSoFar_ = 0;
    int32_t colsSoFar_ = 0;
    std::unique_ptr<cmcCellObj> basicCell_;
    std::vector<cmcCellCapsule> cells_;
    int32_t colCount_ = 0;
    int32_t rowCount_ = 0;
    std::vector<int32_t> colWidths_;
    std::vector<int32_t> rowHeights_;
    clsSheetCellId drawingId_;
    std::unique_ptr<cmcCellHandler> activeCell_;
    int32_t anchorCol_ = -1;
    int32_t anchorRow_ = -1;
    int32_t stickyCol_ = 0;
    int32_t stickyRow_ = 0;
    bool selecting_ = false;
    bool multiPresent_ = false;
    bool mouseSelection_ = false;
    int shift_ = 0;
    int32_t mouseX_ = -1;
    int32_t mouseY_ = -1;
    bool popupOpenedOnPress_ = false;
};
