/*
 * Implements a scrollable grid of cells on a Qt scroll area. It keeps per-column widths and
 * per-row heights, leading fixed columns and rows that never scroll, the first scrolled column and
 * row (leftCol_, topRow_) and the current cell. Scroll bar values are column and row numbers
 * rather than pixels: updateScrollBars sets them from leftCol_ and topRow_, and scrollContentsBy
 * copies user scrolling back. Painting, keys, mouse, focus and drag-scrolling go to the events
 * object as sheet key codes and cell coordinates; without one, the grid only moves the current
 * cell for arrow keys and drags.
 */
#include "ui/cuiGrid.h"

#include "platform/Colors.h"
#include "platform/TextCodec.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Qt keys as the sheet's key codes; 0 for keys the sheet has no code for.
int keyCode(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keys::kEnter;
    case Qt::Key_Escape:
        return keys::kEscape;
    case Qt::Key_PageUp:
        return keys::kPageUp;
    case Qt::Key_PageDown:
        return keys::kPageDown;
    case Qt::Key_End:
        return keys::kEnd;
    case Qt::Key_Home:
        return keys::kHome;
    case Qt::Key_Left:
        return keys::kLeft;
    case Qt::Key_Up:
        return keys::kUp;
    case Qt::Key_Right:
        return keys::kRight;
    case Qt::Key_Down:
        return keys::kDown;
    case Qt::Key_Delete:
        return keys::kDelete;
    case Qt::Key_Insert:
        return keys::kInsert;
    case Qt::Key_Backspace:
        // Backspace and Space are given as their ASCII codes, 8 and 32.
        return 0x08;
    case Qt::Key_Space:
        return 0x20;
    default:
        break;
    }
    // F1 to F12 map onward from kF1, so F3 is kF1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return keys::kF1 + (key - Qt::Key_F1);
    // Digits and letters pass through as their Qt values, which equal the ASCII codes of the
    // digits and uppercase letters ('A' is 65).
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}

int shiftOf(Qt::KeyboardModifiers modifiers)
{
    // Each modifier adds its own bit, so Shift with Ctrl gives kShift | kCtrl.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= keys::kShift;
    if (modifiers & Qt::AltModifier)
        shift |= keys::kAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= keys::kCtrl;
    return shift;
}

MouseButton buttonOf(Qt::MouseButton button)
{
    // Any button other than right or middle reports as Left.
    return button == Qt::RightButton ? MouseButton::Right : button == Qt::MiddleButton ? MouseButton::Middle
                                                                                      : MouseButton::Left;
}

} // namespace

namespace ui {
// Exported so that other widgets translate keys in the same way as the grid.
int keyCodeOf(int qtKey) { return keyCode(qtKey); }
int shiftStateOf(Qt::KeyboardModifiers modifiers) { return shiftOf(modifiers); }
} // namespace ui

cuiGrid::cuiGrid(QWidget* parent) : QAbstractScrollArea(parent), measure_(nullptr, nullptr, palette())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, so MouseMove also reaches the events
    // object while hovering.
    viewport()->setMouseTracking(true);
    // paintEvent fills every exposed area itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // During a drag beyond the cells, dragScroll repeats every 60 ms.
    dragTimer_.setInterval(60);
    connect(&dragTimer_, &QTimer::timeout, this, [this] { dragScroll(); });
}

cuiGrid::~cuiGrid() = default;

void cuiGrid::SetSize(int32_t cols, int32_t rows)
{
    // New columns and rows get the default sizes, and existing sizes are kept.
    colWidths_.resize(size_t(std::max(cols, 0)), defaultColWidth_);
    rowHeights_.resize(size_t(std::max(rows, 0)), defaultRowHeight_);
    // The current cell is clamped into range, becoming 0 when the grid is empty; SetFixed then
    // re-clamps the fixed counts and scroll positions for the new size.
    col_ = std::clamp(col_, 0, std::max(0, cols - 1));
    row_ = std::clamp(row_, 0, std::max(0, rows - 1));
    SetFixed(fixedCols_, fixedRows_);
}

void cuiGrid::SetFixed(int32_t cols, int32_t rows)
{
    // At least one column and one row stays unfixed when the grid has any: 5 columns allow at most
    // 4 fixed columns.
    fixedCols_ = std::clamp(cols, 0, std::max(0, ColCount() - 1));
    fixedRows_ = std::clamp(rows, 0, std::max(0, RowCount() - 1));
    // Keeps the scroll positions between the fixed count and the last useful position.
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeftCol()));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTopRow()));
    updateScrollBars();
    viewport()->update();
}

void cuiGrid::SetDefaultSizes(int32_t colWidth, int32_t rowHeight)
{
    defaultColWidth_ = colWidth;
    defaultRowHeight_ = rowHeight;
    // Overwrites every existing width and height, not only those of later columns and rows.
    std::fill(colWidths_.begin(), colWidths_.end(), colWidth);
    std::fill(rowHeights_.begin(), rowHeights_.end(), rowHeight);
    updateScrollBars();
}

int32_t cuiGrid::ColWidth(int32_t col) const
{
    // A number out of range gives the default size rather than failing.
    return col >= 0 && col < ColCount() ? colWidths_[size_t(col)] : defaultColWidth_;
}

int32_t cuiGrid::RowHeight(int32_t row) const
{
    return row >= 0 && row < RowCount() ? rowHeights_[size_t(row)] : defaultRowHeight_;
}

void cuiGrid::SetColWidth(int32_t col, int32_t width)
{
    // A number out of range is ignored.
    if (col >= 0 && col < ColCount()) {
        colWidths_[size_t(col)] = width;
        updateScrollBars();
        viewport()->update();
    }
}

void cuiGrid::SetRowHeight(int32_t row, int32_t height)
{
    if (row >= 0 && row < RowCount()) {
        rowHeights_[size_t(row)] = height;
        updateScrollBars();
        viewport()->update();
    }
}

void cuiGrid::SetColour(uint32_t colour)
{
    colour_ = colour;
    viewport()->update();
}

void cuiGrid::SetThumbTracking(bool on)
{
    // With tracking on, the grid scrolls while the thumb is dragged; with it off, only when the
    // thumb is released.
    horizontalScrollBar()->setTracking(on);
    verticalScrollBar()->setTracking(on);
}

void cuiGrid::ShowScrollBars(bool on)
{
    // Off hides both bars; on shows each bar only when its range is not empty.
    Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    updateScrollBars();
}

int32_t cuiGrid::fixedWidth() const
{
    int32_t w = 0;
    for (int32_t c = 0; c < fixedCols_; ++c)
        w += colWidths_[size_t(c)];
    return w;
}

int32_t cuiGrid::fixedHeight() const
{
    int32_t h = 0;
    for (int32_t r = 0; r < fixedRows_; ++r)
        h += rowHeights_[size_t(r)];
    return h;
}

int32_t cuiGrid::maxLeftCol() const
{
    // Walks back from the last column adding widths until they overflow the room beside the fixed
    // columns. The column after the overflowing one is the largest leftCol_ that still shows the
    // last column whole. With room 100, four columns of 30 and none fixed, the sum reaches 120 at
    // column 0, so the result is 1. If every column fits, the result is fixedCols_.
    int32_t room = viewport()->width() - fixedWidth();
    int32_t c = ColCount() - 1;
    int32_t used = 0;
    for (; c >= fixedCols_; --c) {
        used += colWidths_[size_t(c)];
        if (used > room)
            return std::min(ColCount() - 1, c + 1);
    }
    return fixedCols_;
}

int32_t cuiGrid::maxTopRow() const
{
    // Same walk as maxLeftCol, applied to rows.
    int32_t room = viewport()->height() - fixedHeight();
    int32_t r = RowCount() - 1;
    int32_t used = 0;
    for (; r >= fixedRows_; --r) {
        used += rowHeights_[size_t(r)];
        if (used > room)
            return std::min(RowCount() - 1, r + 1);
    }
    return fixedRows_;
}

void cuiGrid::updateScrollBars()
{
    // setRange and setValue make Qt call scrollContentsBy; this flag keeps those calls from
    // copying half-updated bar values into leftCol_ and topRow_.
    syncingBars_ = true;
    int32_t maxLeft = std::max(fixedCols_, maxLeftCol());
    int32_t maxTop = std::max(fixedRows_, maxTopRow());
    horizontalScrollBar()->setRange(fixedCols_, maxLeft);
    // The page step is the number of whole columns visible, at least 1.
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(leftCol_);
    verticalScrollBar()->setRange(fixedRows_, maxTop);
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setValue(topRow_);
    syncingBars_ = false;
}

void cuiGrid::scrollContentsBy(int, int)
{
    // Pixel deltas are ignored, and the bar values are read as column and row numbers.
    if (syncingBars_)
        return;
    leftCol_ = horizontalScrollBar()->value();
    topRow_ = verticalScrollBar()->value();
    viewport()->update();
}

void cuiGrid::SetLeftCol(int32_t col)
{
    // Clamped to the range from fixedCols_ to maxLeftCol; if the clamped value is unchanged,
    // nothing happens.
    int32_t value = std::clamp(col, fixedCols_, std::max(fixedCols_, maxLeftCol()));
    if (value != leftCol_) {
        leftCol_ = value;
        updateScrollBars();
        viewport()->update();
    }
}

void cuiGrid::SetTopRow(int32_t row)
{
    int32_t value = std::clamp(row, fixedRows_, std::max(fixedRows_, maxTopRow()));
    if (value != topRow_) {
        topRow_ = value;
        updateScrollBars();
        viewport()->update();
    }
}

int32_t cuiGrid::VisibleColCount() const
{
    // Counts only columns that fit whole from leftCol_ on, so a partly shown last column does not
    // count: room 100 with widths 40, 40, 40 gives 2.
    int32_t room = viewport()->width() - fixedWidth();
    int32_t count = 0;
    for (int32_t c = leftCol_; c < ColCount() && room >= colWidths_[size_t(c)]; ++c, ++count)
        room -= colWidths_[size_t(c)];
    return count;
}

int32_t cuiGrid::VisibleRowCount() const
{
    int32_t room = viewport()->height() - fixedHeight();
    int32_t count = 0;
    for (int32_t r = topRow_; r < RowCount() && room >= rowHeights_[size_t(r)]; ++r, ++count)
        room -= rowHeights_[size_t(r)];
    return count;
}

int32_t cuiGrid::colLeft(int32_t col) const
{
    // Fixed columns sit from x = 0; scrolled columns start after the fixed width and are counted
    // from leftCol_.
    if (col < fixedCols_) {
        int32_t x = 0;
        for (int32_t c = 0; c < col; ++c)
            x += colWidths_[size_t(c)];
        return x;
    }
    // A column scrolled off to the left has no position; one beyond the right edge gets an x past
    // the viewport's width.
    if (col < leftCol_)
        return -1;
    int32_t x = fixedWidth();
    for (int32_t c = leftCol_; c < col; ++c)
        x += colWidths_[size_t(c)];
    return x;
}

int32_t cuiGrid::rowTop(int32_t row) const
{
    if (row < fixedRows_) {
        int32_t y = 0;
        for (int32_t r = 0; r < row; ++r)
            y += rowHeights_[size_t(r)];
        return y;
    }
    if (row < topRow_)
        return -1;
    int32_t y = fixedHeight();
    for (int32_t r = topRow_; r < row; ++r)
        y += rowHeights_[size_t(r)];
    return y;
}

cmcRect cuiGrid::CellRect(int32_t col, int32_t row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    int32_t x = colLeft(col), y = rowTop(row);
    // Empty for cells scrolled off or starting outside the viewport. A cell cut by the right or
    // bottom edge still gets its full size.
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return {};
    return cmcRect{x, y, x + colWidths_[size_t(col)], y + rowHeights_[size_t(row)]};
}

bool cuiGrid::MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const
{
    col = row = -1;
    if (x < 0 || y < 0)
        return false;
    int32_t edge = 0;
    // Adds the widths of the shown columns from 0 until x falls inside one. A point beyond the
    // last column leaves col at -1, and the call then returns false.
    for (int32_t c = 0; c < ColCount(); ++c) {
        if (c >= fixedCols_ && c < leftCol_)
            continue;
        edge += colWidths_[size_t(c)];
        if (x < edge) {
            col = c;
            break;
        }
    }
    edge = 0;
    for (int32_t r = 0; r < RowCount(); ++r) {
        if (r >= fixedRows_ && r < topRow_)
            continue;
        edge += rowHeights_[size_t(r)];
        if (y < edge) {
            row = r;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

void cuiGrid::InvalidateCell(int32_t col, int32_t row)
{
    cmcRect r = CellRect(col, row);
    // Cells out of sight have an empty rectangle and need no repaint.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    QRect rect(r.left, r.top, r.Width(), r.Height());
    // A cell asked for again while this very paint covers it is drawn already.
    if (painting_ && paintRegion_.contains(rect))
        return;
    viewport()->update(rect);
}

void cuiGrid::InvalidateAll() { viewport()->update(); }

// update() queues a paint, while repaint() paints at once.
void cuiGrid::Repaint() { viewport()->repaint(); }

void cuiGrid::FocusCell(int32_t col, int32_t row)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    // The events object may refuse a cell through MaySelect, and the current cell then stays where
    // it was.
    if (events_ && !events_->MaySelect(col, row))
        return;
    int32_t oldCol = col_, oldRow = row_;
    col_ = col, row_ = row;
    // The new cell is invalidated after scrolling, so its rectangle is taken where it lands.
    InvalidateCell(oldCol, oldRow);
    scrollInView(col, row);
    InvalidateCell(col, row);
}

void cuiGrid::scrollInView(int32_t col, int32_t row)
{
    // Fixed columns and rows never scroll. A cell to the left or above is brought to the edge at
    // once; one to the right or below is reached one step at a time until it falls among the whole
    // visible columns or rows, or scrolling can go no further.
    if (col >= fixedCols_) {
        if (col < leftCol_) {
            SetLeftCol(col);
        } else {
            while (leftCol_ < col && leftCol_ < maxLeftCol() && col >= leftCol_ + VisibleColCount())
                SetLeftCol(leftCol_ + 1);
        }
    }
    if (row >= fixedRows_) {
        if (row < topRow_) {
            SetTopRow(row);
        } else {
            while (topRow_ < row && topRow_ < maxTopRow() && row >= topRow_ + VisibleRowCount())
                SetTopRow(topRow_ + 1);
        }
    }
}

void cuiGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Filling with colour_ first gives the area past the last cell the grid's colour; with no
    // events object, nothing more is drawn.
    painter.fillRect(event->rect(), platform::toQColor(colour_, palette()));
    if (!events_)
        return;
    QtCanvas canvas(&painter, nullptr, palette());
    // Lets InvalidateCell skip requests for cells that this paint already covers, so a cell asking
    // to be drawn again while drawing does not cause a second paint.
    painting_ = true;
    paintRegion_ = event->region();
    int32_t width = viewport()->width(), height = viewport()->height();
    int32_t y = 0;
    // Skips rows scrolled off above and stops at the viewport's bottom; columns are handled the
    // same way.
    for (int32_t r = 0; r < RowCount() && y < height; ++r) {
        if (r >= fixedRows_ && r < topRow_)
            continue;
        int32_t h = rowHeights_[size_t(r)];
        int32_t x = 0;
        for (int32_t c = 0; c < ColCount() && x < width; ++c) {
            if (c >= fixedCols_ && c < leftCol_)
                continue;
            int32_t w = colWidths_[size_t(c)];
            QRect cell(x, y, w, h);
            if (w > 0 && h > 0 && event->region().intersects(cell)) {
                // save and restore keep one cell's pen, brush or clip from carrying over to the
                // next cell.
                painter.save();
                events_->DrawCell(canvas, c, r, cmcRect{x, y, x + w, y + h});
                painter.restore();
            }
            x += w;
        }
        y += h;
    }
    painting_ = false;
    paintRegion_ = QRegion();
}

void cuiGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A larger viewport can lower maxLeftCol and maxTopRow, so the positions are clamped again
    // before the bars are rebuilt.
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeftCol()));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTopRow()));
    updateScrollBars();
}

void cuiGrid::keyPressEvent(QKeyEvent* event)
{
    int key = keyCode(event->key());
    int shift = shiftOf(event->modifiers());
    // Without an events object only the arrow keys act, moving the current cell.
    if (!events_) {
        if (key == keys::kRight || key == keys::kLeft)
            FocusCell(col_ + (key == keys::kRight ? 1 : -1), row_);
        else if (key == keys::kDown || key == keys::kUp)
            FocusCell(col_, row_ + (key == keys::kDown ? 1 : -1));
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // KeyDown sees the sheet's code first; only if it declines does KeyPress get the typed
    // character.
    if (events_->KeyDown(key, shift))
        return;
    std::string bytes = platform::fromQString(event->text());
    // Text that converts to anything other than one byte sends no KeyPress, except Return and
    // Enter, which are sent as kEnter.
    if (bytes.size() == 1)
        events_->KeyPress(static_cast<unsigned char>(bytes[0]));
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        events_->KeyPress(keys::kEnter);
}

void cuiGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeated releases are dropped, so a held key gives one KeyUp.
    if (events_ && !event->isAutoRepeat())
        events_->KeyUp(keyCode(event->key()), shiftOf(event->modifiers()));
}

void cuiGrid::mousePressEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A left press moves the current cell before MouseDown is sent, so handlers see the pressed
    // cell as current unless MaySelect refused it.
    if (event->button() == Qt::LeftButton) {
        leftDown_ = true;
        int32_t col = 0, row = 0;
        if (MouseToCell(p.x(), p.y(), col, row))
            FocusCell(col, row);
    }
    if (events_)
        events_->MouseDown(buttonOf(event->button()), shiftOf(event->modifiers()), p.x(), p.y());
}

void cuiGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftDown_ = false;
        dragTimer_.stop();
    }
    if (events_)
        events_->MouseUp(buttonOf(event->button()), shiftOf(event->modifiers()), p.x(), p.y());
}

void cuiGrid::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    if (leftDown_ && (event->buttons() & Qt::LeftButton)) {
        // While the left button is held, the pointer sets drag directions when it is over the
        // fixed area with columns or rows left to scroll back, or past the viewport's right or
        // bottom edge. A pointer beyond both the right and the bottom edge gives ScrollRight |
        // ScrollDown.
        int directions = 0;
        if (p.x() < fixedWidth() && leftCol_ > fixedCols_)
            directions |= cmcGridEvents::ScrollLeft;
        if (p.x() >= viewport()->width())
            directions |= cmcGridEvents::ScrollRight;
        if (p.y() < fixedHeight() && topRow_ > fixedRows_)
            directions |= cmcGridEvents::ScrollUp;
        if (p.y() >= viewport()->height())
            directions |= cmcGridEvents::ScrollDown;
        dragDirections_ = directions;
        if (directions != 0) {
            if (!dragTimer_.isActive()) {
                // Takes the first step at once; the timer then repeats it.
                dragScroll();
                dragTimer_.start();
            }
        } else {
            // Back over the cells, the repeating stops and the current cell follows the pointer.
            dragTimer_.stop();
            int32_t col = 0, row = 0;
            if (MouseToCell(p.x(), p.y(), col, row) && (col != col_ || row != row_))
                FocusCell(col, row);
        }
    }
    if (events_)
        events_->MouseMove(shiftOf(event->modifiers()), p.x(), p.y());
}

void cuiGrid::dragScroll()
{
    if (!leftDown_ || dragDirections_ == 0) {
        dragTimer_.stop();
        return;
    }
    if (events_) {
        // With an events object the directions go to Movement. Otherwise the current cell moves
        // one cell per tick, diagonally when two directions are set.
        events_->Movement(dragDirections_);
    } else {
        int dx = (dragDirections_ & cmcGridEvents::ScrollRight ? 1 : 0) - (dragDirections_ & cmcGridEvents::ScrollLeft ? 1 : 0);
        int dy = (dragDirections_ & cmcGridEvents::ScrollDown ? 1 : 0) - (dragDirections_ & cmcGridEvents::ScrollUp ? 1 : 0);
        FocusCell(col_ + dx, row_ + dy);
    }
}

void cuiGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    // Qt delivers the second press of a double-click here instead of as a press, so leftDown_ is
    // set again to let a drag follow and MouseDown is sent before DoubleClick.
    if (event->button() == Qt::LeftButton)
        leftDown_ = true;
    if (events_) {
        events_->MouseDown(buttonOf(event->button()), shiftOf(event->modifiers()), p.x(), p.y());
        if (event->button() == Qt::LeftButton)
            events_->DoubleClick();
    }
}

void cuiGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the current cell so it shows the focus change. Focus moves caused by a popup do not
    // count as entering or leaving.
    InvalidateCell(col_, row_);
    if (events_ && event->reason() != Qt::PopupFocusReason)
        events_->Entered();
}

void cuiGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(col_, row_);
    if (events_ && event->reason() != Qt::PopupFocusReason)
        events_->Left();
}

void cuiGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // Handles only menus opened from the keyboard, at the current cell's centre in viewport
    // coordinates; a cell out of sight has an empty rectangle, which puts the menu at (0, 0).
    // Every event is accepted, so none passes to the parent.
    if (event->reason() == QContextMenuEvent::Keyboard && contextMenu_) {
        cmcRect r = CellRect(col_, row_);
        contextMenu_(QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
    }
    event->accept();
}

