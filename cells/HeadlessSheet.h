#pragma once

#include "markup/cmcCanvas.h"
#include "markup/cmcGridPort.h"
#include "markup/cmcSheetHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cuiSheet;
class indActiveCell;

// A surface with fixed metrics instead of fonts, so that a sheet built without a window sizes
// its columns the same on every machine: a character is 0.6 and a line 1.25 of the font's pixel
// height (at least 1 and 2 pixels). Drawing calls are kept for whoever wants to look at them.
class cmcMetricsCanvas final : public cmcCanvas {
public:
    struct Fill {
        cmcRect rect;
        uint32_t colour = 0;
    };

    void SetClip(const cmcRect& rect) override { clip = rect; }
    void FillRect(const cmcRect& rect, uint32_t colour) override { fills.push_back(Fill{rect, colour}); }
    void SetFont(const cmcFont& font) override;
    void SetTextColour(uint32_t colour) override { textColour = colour; }
    [[nodiscard]] cmcSize TextExtent(std::string_view text) override;
    void TextOut(int32_t, int32_t, std::string_view text) override { texts.emplace_back(text); }
    void DrawImage(const cmcImageList&, int32_t, int32_t, int32_t) override {}
    void Polygon(const int32_t*, int32_t, uint32_t, uint32_t) override {}
    [[nodiscard]] int32_t PixelsPerInchY() const override { return 96; }

    cmcRect clip;
    uint32_t textColour = 0;
    std::vector<Fill> fills;
    std::vector<std::string> texts;

private:
    int32_t pixels_ = 11;
};

// A grid that is only its numbers: sizes, fixed lines, the current cell and cell rectangles.
// Everything counts as visible; nothing is ever painted.
class cmcHeadlessGrid final : public cmcGridPort {
public:
    void SetEvents(cmcGridEvents* events) override { events_ = events; }
    [[nodiscard]] int32_t ColCount() const override { return int32_t(widths_.size()); }
    [[nodiscard]] int32_t RowCount() const override { return int32_t(heights_.size()); }
    void SetSize(int32_t cols, int32_t rows) override;
    [[nodiscard]] int32_t FixedCols() const override { return fixedCols_; }
    [[nodiscard]] int32_t FixedRows() const override { return fixedRows_; }
    void SetFixed(int32_t cols, int32_t rows) override;
    void SetDefaultSizes(int32_t colWidth, int32_t rowHeight) override;
    [[nodiscard]] int32_t ColWidth(int32_t col) const override;
    [[nodiscard]] int32_t RowHeight(int32_t row) const override;
    void SetColWidth(int32_t col, int32_t width) override;
    void SetRowHeight(int32_t row, int32_t height) override;
    void SetColour(uint32_t) override {}
    void SetThumbTracking(bool) override {}
    void ShowScrollBars(bool) override {}
    [[nodiscard]] int32_t Col() const override { return col_; }
    [[nodiscard]] int32_t Row() const override { return row_; }
    void FocusCell(int32_t col, int32_t row) override;
    [[nodiscard]] int32_t LeftCol() const override { return leftCol_; }
    [[nodiscard]] int32_t TopRow() const override { return topRow_; }
    void SetLeftCol(int32_t col) override { leftCol_ = col; }
    void SetTopRow(int32_t row) override { topRow_ = row; }
    [[nodiscard]] int32_t VisibleColCount() const override { return ColCount(); }
    [[nodiscard]] int32_t VisibleRowCount() const override { return RowCount(); }
    [[nodiscard]] cmcRect CellRect(int32_t col, int32_t row) const override;
    bool MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const override;
    void InvalidateCell(int32_t, int32_t) override {}
    void InvalidateAll() override {}
    void Repaint() override {}
    [[nodiscard]] bool HasFocus() const override { return false; }
    [[nodiscard]] bool IsShowing() const override { return false; }
    void TakeFocus() override {}
    [[nodiscard]] cmcCanvas& MeasureCanvas() override { return canvas_; }

private:
    cmcGridEvents* events_ = nullptr;
    std::vector<int32_t> widths_;
    std::vector<int32_t> heights_;
    int32_t defaultWidth_ = 1;
    int32_t defaultHeight_ = 1;
    int32_t fixedCols_ = 0;
    int32_t fixedRows_ = 0;
    int32_t col_ = 0;
    int32_t row_ = 0;
    int32_t leftCol_ = 0;
    int32_t topRow_ = 0;
    cmcMetricsCanvas canvas_;
};

// The window control of a sheet without a window: a headless grid, and an in-place editor that
// is only its text.
class cmcHeadlessHost final : public cmcSheetHost {
public:
    void SetHostEvents(cmcSheetHostEvents* events) override { events_ = events; }
    void CreateTitle(const std::string& title, const std::optional<cmcFont>&, uint32_t) override { title_ = title; }
    cmcGridPort& CreateGrid(Frame) override;
    void SetGridFont(const cmcFont&) override {}
    void DestroyPanels() override { grid_.reset(); }
    void ShowPanels() override {}
    void HideOwner() override {}
    void ShowEditor(const cmcRect&, const cmcFont&, const std::string& text, int32_t, int32_t) override;
    void HideEditor() override { editorShowing_ = false; }
    [[nodiscard]] bool EditorShowing() const override { return editorShowing_; }
    [[nodiscard]] std::string EditorText() const override { return editorText_; }
    void SetPopupMenu(const std::string&) override {}
    void PopupAt(int32_t, int32_t) override {}
    void SetAutoPopup(bool) override {}

    [[nodiscard]] cmcHeadlessGrid* Grid() const { return grid_.get(); }
    [[nodiscard]] const std::string& Title() const { return title_; }

private:
    cmcSheetHostEvents* events_ = nullptr;
    std::unique_ptr<cmcHeadlessGrid> grid_;
    std::string title_;
    bool editorShowing_ = false;
    std::string editorText_;
};

// The built sheet as text, one line per grid row from row 0: the cells of every column wider
// than 1 pixel separated by TAB, each as the grid would draw it (line feeds as "\n", tabs as
// spaces, trailing blanks removed; a name as its characters in UTF-8), followed by " !" for a
// warning mark and " x" for an error mark. All of it in UTF-8; logic is the sheet's cell logic.
[[nodiscard]] std::vector<std::string> SheetTextLines(cuiSheet& sheet, indActiveCell& logic);
