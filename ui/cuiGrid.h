#pragma once

#include "markup/cmcGridPort.h"
#include "ui/QtCanvas.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <functional>
#include <vector>

namespace ui {
// Qt keys and modifiers as the sheet's key codes and shift bits (0 for a key without a code).
[[nodiscard]] int keyCodeOf(int qtKey);
[[nodiscard]] int shiftStateOf(Qt::KeyboardModifiers modifiers);
} // namespace ui

// The control that shows one sheet: a grid of columns and rows with fixed (non-scrolling)
// leading columns and rows, per-index widths and heights, a current cell and scrolling by
// whole columns and rows. It draws nothing of its own beyond its background colour: every
// cell is painted, and every key, click and focus change is decided, by the cmcGridEvents
// installed on it (the sheet). Without events it keeps a plain behaviour: any cell may be
// selected and the arrow keys move.
class cuiGrid : public QAbstractScrollArea, public cmcGridPort {
    Q_OBJECT
public:
    explicit cuiGrid(QWidget* parent = nullptr);
    ~cuiGrid() override;

    void SetEvents(cmcGridEvents* events) override { events_ = events; }
    // Called with a point in viewport coordinates when the keyboard asks for the context menu.
    void SetContextMenuHandler(std::function<void(QPoint)> handler) { contextMenu_ = std::move(handler); }

    [[nodiscard]] int32_t ColCount() const override { return int32_t(colWidths_.size()); }
    [[nodiscard]] int32_t RowCount() const override { return int32_t(rowHeights_.size()); }
    void SetSize(int32_t cols, int32_t rows) override;
    [[nodiscard]] int32_t FixedCols() const override { return fixedCols_; }
    [[nodiscard]] int32_t FixedRows() const override { return fixedRows_; }
    void SetFixed(int32_t cols, int32_t rows) override;
    void SetDefaultSizes(int32_t colWidth, int32_t rowHeight) override;
    [[nodiscard]] int32_t ColWidth(int32_t col) const override;
    [[nodiscard]] int32_t RowHeight(int32_t row) const override;
    void SetColWidth(int32_t col, int32_t width) override;
    void SetRowHeight(int32_t row, int32_t height) override;
    void SetColour(uint32_t colour) override;
    void SetThumbTracking(bool on) override;
    void ShowScrollBars(bool on) override;

    [[nodiscard]] int32_t Col() const override { return col_; }
    [[nodiscard]] int32_t Row() const override { return row_; }
    void FocusCell(int32_t col, int32_t row) override;
    [[nodiscard]] int32_t LeftCol() const override { return leftCol_; }
    [[nodiscard]] int32_t TopRow() const override { return topRow_; }
    void SetLeftCol(int32_t col) override;
    void SetTopRow(int32_t row) override;
    [[nodiscard]] int32_t VisibleColCount() const override;
    [[nodiscard]] int32_t VisibleRowCount() const override;

    [[nodiscard]] cmcRect CellRect(int32_t col, int32_t row) const override;
    bool MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const override;
    void InvalidateCell(int32_t col, int32_t row) override;
    void InvalidateAll() override;
    void Repaint() override;
    [[nodiscard]] bool HasFocus() const override { return hasFocus(); }
    [[nodiscard]] bool IsShowing() const override { return isVisible(); }
    void TakeFocus() override { setFocus(Qt::OtherFocusReason); }
    [[nodiscard]] cmcCanvas& MeasureCanvas() override { return measure_; }

    [[nodiscard]] uint32_t Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    [[nodiscard]] int32_t colLeft(int32_t col) const;
    [[nodiscard]] int32_t rowTop(int32_t row) const;
    [[nodiscard]] int32_t fixedWidth() const;
    [[nodiscard]] int32_t fixedHeight() const;
    [[nodiscard]] int32_t maxLeftCol() const;
    [[nodiscard]] int32_t maxTopRow() const;
    void updateScrollBars();
    void scrollInView(int32_t col, int32_t row);
    void dragScroll();

    cmcGridEvents* events_ = nullptr;
    std::function<void(QPoint)> contextMenu_;
    std::vector<int32_t> colWidths_;
    std::vector<int32_t> rowHeights_;
    int32_t defaultColWidth_ = 64;
    int32_t defaultRowHeight_ = 24;
    int32_t fixedCols_ = 0;
    int32_t fixedRows_ = 0;
    int32_t col_ = 0;
    int32_t row_ = 0;
    int32_t leftCol_ = 0;
    int32_t topRow_ = 0;
    uint32_t colour_ = 0x80000005;
    bool syncingBars_ = false;
    bool painting_ = false;
    QRegion paintRegion_;
    QtCanvas measure_;
    QTimer dragTimer_;
    int dragDirections_ = 0;
    bool leftDown_ = false;
};
