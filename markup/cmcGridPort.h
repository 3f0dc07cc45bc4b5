#pragma once

#include "markup/cmcCanvas.h"

#include <cstdint>

// Key codes and shift bits as the sheet and the cell logic use them (the receiver software's
// own numbering: F1 is 0x70, so F1 activates a cell with command 0x7000).
namespace keys {
inline constexpr int kEnter = 0x0D;
inline constexpr int kEscape = 0x1B;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kF1 = 0x70;
inline constexpr int kF12 = 0x7B;

inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
} // namespace keys

enum class MouseButton { Left, Right, Middle };

// The steps of a grid that its owner handles: drawing a cell, deciding whether a cell may take
// the selection, keys, mouse and focus. A grid with no events installed falls back to plain
// behaviour of its own.
class cmcGridEvents {
public:
    enum Direction { ScrollLeft = 1, ScrollRight = 2, ScrollUp = 4, ScrollDown = 8 };

    virtual ~cmcGridEvents() = default;
    virtual void DrawCell(cmcCanvas& canvas, int32_t col, int32_t row, const cmcRect& rect) = 0;
    // Asked before the current cell moves to (col, row); false keeps it where it is.
    virtual bool MaySelect(int32_t col, int32_t row) = 0;
    // True when the key was handled and goes no further.
    virtual bool KeyDown(int key, int shift) = 0;
    virtual void KeyPress(int character) = 0;
    virtual void KeyUp(int key, int shift) = 0;
    virtual void MouseDown(MouseButton button, int shift, int32_t x, int32_t y) = 0;
    virtual void MouseUp(MouseButton button, int shift, int32_t x, int32_t y) = 0;
    virtual void MouseMove(int shift, int32_t x, int32_t y) = 0;
    virtual void DoubleClick() = 0;
    // A drag went past the edge: bits of Direction.
    virtual void Movement(int directions) = 0;
    virtual void Entered() = 0;
    virtual void Left() = 0;
};

// What a sheet expects of its grid: column and row counts, fixed columns and rows, per-index
// widths and heights, the current cell, the first visible column and row, and a surface for
// measuring text. Coordinates are the grid's own pixels.
class cmcGridPort {
public:
    virtual ~cmcGridPort() = default;

    virtual void SetEvents(cmcGridEvents* events) = 0;

    [[nodiscard]] virtual int32_t ColCount() const = 0;
    [[nodiscard]] virtual int32_t RowCount() const = 0;
    virtual void SetSize(int32_t cols, int32_t rows) = 0;
    [[nodiscard]] virtual int32_t FixedCols() const = 0;
    [[nodiscard]] virtual int32_t FixedRows() const = 0;
    // Clamped to count - 1 (and not below 0).
    virtual void SetFixed(int32_t cols, int32_t rows) = 0;
    virtual void SetDefaultSizes(int32_t colWidth, int32_t rowHeight) = 0;
    [[nodiscard]] virtual int32_t ColWidth(int32_t col) const = 0;
    [[nodiscard]] virtual int32_t RowHeight(int32_t row) const = 0;
    virtual void SetColWidth(int32_t col, int32_t width) = 0;
    virtual void SetRowHeight(int32_t row, int32_t height) = 0;
    virtual void SetColour(uint32_t colour) = 0;
    virtual void SetThumbTracking(bool on) = 0;
    virtual void ShowScrollBars(bool on) = 0;

    [[nodiscard]] virtual int32_t Col() const = 0;
    [[nodiscard]] virtual int32_t Row() const = 0;
    // Moves the current cell through the select step (MaySelect of the events) and scrolls it
    // into view; nothing happens when the step refuses.
    virtual void FocusCell(int32_t col, int32_t row) = 0;
    [[nodiscard]] virtual int32_t LeftCol() const = 0;
    [[nodiscard]] virtual int32_t TopRow() const = 0;
    virtual void SetLeftCol(int32_t col) = 0;
    virtual void SetTopRow(int32_t row) = 0;
    [[nodiscard]] virtual int32_t VisibleColCount() const = 0;
    [[nodiscard]] virtual int32_t VisibleRowCount() const = 0;

    [[nodiscard]] virtual cmcRect CellRect(int32_t col, int32_t row) const = 0;
    // False when (x, y) is on no cell.
    virtual bool MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const = 0;
    virtual void InvalidateCell(int32_t col, int32_t row) = 0;
    virtual void InvalidateAll() = 0;
    // Paints what is invalid now, before returning.
    virtual void Repaint() = 0;
    [[nodiscard]] virtual bool HasFocus() const = 0;
    [[nodiscard]] virtual bool IsShowing() const = 0;
    virtual void TakeFocus() = 0;
    // The screen surface, for measuring text.
    [[nodiscard]] virtual cmcCanvas& MeasureCanvas() = 0;
};
