/*
 * Lets a sheet be built and read without a window. cmcMetricsCanvas measures text from the font
 * height alone. cmcHeadlessGrid keeps widths, heights, fixed lines and the current cell as plain
 * numbers, and cmcHeadlessHost hands out that grid and records the editor text. SheetTextLines
 * renders every row as text through the cell logic's Display handler.
 */
#include "cells/HeadlessSheet.h"

#include "cells/NamePainter.h"
#include "cells/indActiveCell.h"
#include "markup/clsSheetCellId.h"
#include "markup/cuiSheet.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdlib>

void cmcMetricsCanvas::SetFont(const cmcFont& font)
{
    // The sign of the font height is dropped, and a height of 0 measures as 1 pixel.
    pixels_ = std::max<int32_t>(1, std::abs(font.height));
    textColour = font.color;
}

cmcSize cmcMetricsCanvas::TextExtent(std::string_view text)
{
    int32_t width = std::max<int32_t>(1, pixels_ * 6 / 10);
    int32_t height = std::max<int32_t>(2, pixels_ * 5 / 4);
    return cmcSize{width * int32_t(text.size()), height};
}

void cmcHeadlessGrid::SetSize(int32_t cols, int32_t rows)
{
    // Existing sizes are kept, and new columns and rows take the defaults; the current cell is
    // pulled back inside the grid, to 0 when the grid is empty.
    widths_.resize(size_t(std::max(0, cols)), defaultWidth_);
    heights_.resize(size_t(std::max(0, rows)), defaultHeight_);
    col_ = std::min(col_, std::max(0, cols - 1));
    row_ = std::min(row_, std::max(0, rows - 1));
}

void cmcHeadlessGrid::SetFixed(int32_t cols, int32_t rows)
{
    // At least one column and one row stay unfixed where the grid has any; an empty grid fixes
    // none.
    fixedCols_ = std::clamp(cols, 0, std::max(0, ColCount() - 1));
    fixedRows_ = std::clamp(rows, 0, std::max(0, RowCount() - 1));
}

void cmcHeadlessGrid::SetDefaultSizes(int32_t colWidth, int32_t rowHeight)
{
    defaultWidth_ = colWidth;
    defaultHeight_ = rowHeight;
}

int32_t cmcHeadlessGrid::ColWidth(int32_t col) const
{
    return col >= 0 && col < ColCount() ? widths_[size_t(col)] : defaultWidth_;
}

int32_t cmcHeadlessGrid::RowHeight(int32_t row) const
{
    return row >= 0 && row < RowCount() ? heights_[size_t(row)] : defaultHeight_;
}

void cmcHeadlessGrid::SetColWidth(int32_t col, int32_t width)
{
    if (col >= 0 && col < ColCount())
        widths_[size_t(col)] = width;
}

void cmcHeadlessGrid::SetRowHeight(int32_t row, int32_t height)
{
    if (row >= 0 && row < RowCount())
        heights_[size_t(row)] = height;
}

void cmcHeadlessGrid::FocusCell(int32_t col, int32_t row)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    if (events_ && !events_->MaySelect(col, row))
        return;
    col_ = col, row_ = row;
}

cmcRect cmcHeadlessGrid::CellRect(int32_t col, int32_t row) const
{
    cmcRect r;
    // The offset sums the widths before the cell: widths 10, 20 and 30 put column 2 at 30 to 60.
    for (int32_t c = 0; c < col && c < ColCount(); ++c)
        r.left += widths_[size_t(c)];
    for (int32_t w = 0; w < row && w < RowCount(); ++w)
        r.top += heights_[size_t(w)];
    r.right = r.left + ColWidth(col);
    r.bottom = r.top + RowHeight(row);
    return r;
}

bool cmcHeadlessGrid::MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const
{
    int32_t left = 0, top = 0;
    // col and row stop at the first line whose far edge lies beyond the point, or at the count
    // when none does; in that case the result is false.
    for (col = 0; col < ColCount() && x >= left + widths_[size_t(col)]; ++col)
        left += widths_[size_t(col)];
    for (row = 0; row < RowCount() && y >= top + heights_[size_t(row)]; ++row)
        top += heights_[size_t(row)];
    return x >= 0 && y >= 0 && col < ColCount() && row < RowCount();
}

cmcGridPort& cmcHeadlessHost::CreateGrid(Frame)
{
    // Each call replaces the previous grid, so a reference from an earlier call no longer refers
    // to a live grid.
    grid_ = std::make_unique<cmcHeadlessGrid>();
    return *grid_;
}

void cmcHeadlessHost::ShowEditor(const cmcRect&, const cmcFont&, const std::string& text, int32_t, int32_t)
{
    editorText_ = text;
    editorShowing_ = true;
}

namespace {

std::string shown(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += ' ';
        else if (c != '\r')
            out += c;
    }
    // Tabs were turned into spaces above so that TAB stays the cell separator; trailing spaces are
    // then trimmed.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

std::vector<std::string> SheetTextLines(cuiSheet& sheet, indActiveCell& logic)
{
    std::vector<std::string> lines;
    const std::vector<int32_t>& widths = sheet.ColWidths();
    cmcGridPort* grid = sheet.Grid();
    for (int32_t r = 0; r < sheet.RowCount(); ++r) {
        std::string line;
        bool first = true;
        for (int32_t c = 0; c < sheet.ColCount(); ++c) {
            int32_t width = grid ? grid->ColWidth(c) : widths[size_t(c)];
            // Columns 1 pixel wide or narrower are hidden and take no place in the line.
            if (width <= 1)
                continue;
            if (!first)
                line += '\t';
            first = false;
            cmcCellObj& cell = sheet.CellAt(c, r);
            // The TAB has already been added, so a joined cell still keeps the columns after it
            // aligned.
            if (cell.Has(cmcCellObj::kJoined))
                continue; // the cell on its left draws across it
            if (!cell.HasLogic()) {
                line += shown(platform::toUtf8(cell.text.value_or(std::string())));
                continue;
            }
            clsSheetCellId id;
            id.owner = id.ownerAgain = grid;
            id.cell = &cell;
            if (grid)
                id.cellRect = grid->CellRect(c, r);
            id.callText = sheet.CallText();
            id.parameterText = sheet.Parameters();
            logic.Dispatch(id, cmcCellHandler::Display);
            std::string text = shown(platform::toUtf8(id.outputText));
            // A cell that paints a name shows its bytes as UTF-8 in place of the display text.
            if (std::optional<indActiveCell::PaintedName> name = logic.NameOf(id))
                text = shown(NameAsUtf8(name->bytes.data(), name->length, logic.Destination().destination));
            line += text;
            if (id.Has(clsSheetCellId::WarningMark))
                line += " !";
            if (id.Has(clsSheetCellId::ErrorMark))
                line += " x";
        }
        lines.push_back(line);
    }
    return lines;
}
