/*
 * Prints sheets through a print device in the order Begin, PrintSheet for each call text, then
 * End. Each PrintSheet has the factory make a fresh copy of the sheet, points it at the device
 * canvas and the printer font height, and builds it. It then cuts the columns and rows into pages
 * that repeat the fixed lines, and draws a frame and the cells on each page. begun_, cancelled_
 * and pages_ last across sheets, so a cancel stops every later sheet too.
 */
#include "markup/cuiSheetPrinter.h"

#include "markup/cmcSheetHost.h"
#include "markup/cuiSheet.h"
#include "text/cmcGTex.h"

#include <charconv>

namespace {

// Reads the entry's first line as a decimal after leading blanks and tabs, e.g. "  12pt" gives 12;
// empty, blank or non-numeric text leaves value at 0.
int32_t decimalLine(cmcGTex& store, const char* key)
{
    std::string text = store.GetText(key, 0);
    size_t first = text.find_first_not_of(" \t");
    int32_t value = 0;
    if (first != std::string::npos)
        std::from_chars(text.data() + first, text.data() + text.size(), value);
    return value;
}

} // namespace

cuiSheetPrinter::cuiSheetPrinter(cmcPrintDevice& device, CopyFactory factory, cmcGTex* store)
    : device_(device), factory_(std::move(factory)), store_(store)
{
    // The edges are computed once here, so later changes to the margins entry or the page size are
    // not seen.
    edges_ = PrintEdges(this->store().GetText("GI_Sys_Printer_Margins", 0), device_.PageWidth(), device_.PageHeight(),
                        device_.PixelsPerInchY());
}

cmcGTex& cuiSheetPrinter::store() const { return store_ ? *store_ : GTex(); }

bool cuiSheetPrinter::Begin()
{
    begun_ = device_.BeginDocument();
    return begun_;
}

bool cuiSheetPrinter::End()
{
    if (!begun_)
        return false;
    // Cleared before ending, so a second End returns false instead of ending the document twice.
    begun_ = false;
    return device_.EndDocument(cancelled_);
}

void cuiSheetPrinter::PrintSheet(const std::string& callText)
{
    if (!begun_ || cancelled_)
        return;
    PrintCopy copy = factory_(callText);
    if (!copy.sheet)
        return;
    cuiSheet& sheet = *copy.sheet;
    const int32_t dpi = device_.PixelsPerInchY();
    sheet.SetPrintCanvas(&device_.Canvas());
    // The point size is converted with the vertical resolution and passed negated, the same sign
    // drawFrame gives its title font height.
    sheet.SetFixedFontHeight(-PointsToPixels(decimalLine(store(), "GI_Sys_Printer_FontPoints"), dpi));
    sheet.Build();
    printPages(sheet);
    // Destroys the sheet while its owner still exists; the owner goes when copy leaves scope.
    copy.sheet.reset();
}

void cuiSheetPrinter::printPages(cuiSheet& sheet)
{
    const cmcGridPort* grid = sheet.Grid();
    if (!grid)
        return;
    const cmcPrintFrame frame =
        LayoutFrame(edges_, PointsToPixels(decimalLine(store(), "GI_Sys_Printer_FrameFont"), device_.PixelsPerInchY()));

    const int32_t fixedCols = grid->FixedCols();
    const int32_t fixedRows = grid->FixedRows();
    std::vector<int32_t> widths, heights;
    std::vector<bool> mayEndBefore;
    for (int32_t c = 0; c < sheet.ColCount(); ++c) {
        widths.push_back(grid->ColWidth(c));
        bool joined = false;
        // A column with kJoined on any fixed-row cell gets false in mayEndBefore.
        for (int32_t r = 0; r < fixedRows; ++r)
            joined = joined || sheet.CellAt(c, r).Has(cmcCellObj::kJoined);
        mayEndBefore.push_back(!joined);
    }
    for (int32_t r = 0; r < sheet.RowCount(); ++r)
        heights.push_back(grid->RowHeight(r));
    const cmcPageList colPages = BreakPages(widths, fixedCols, frame.area.Width(), mayEndBefore);
    const cmcPageList rowPages = BreakPages(heights, fixedRows, frame.area.Height());

    // Rows are the outer loop and columns the inner one. E.g. with fixedCols 1 and column pages of
    // 3 and 2, pages show columns 1-3 then 4-5, each with column 0 repeated.
    int32_t firstRow = fixedRows;
    for (int32_t rowPage = 0; rowPage < rowPages.Pages(); ++rowPage) {
        int32_t firstCol = fixedCols;
        for (int32_t colPage = 0; colPage < colPages.Pages(); ++colPage) {
            // Checked before every page, so a Cancel pressed in the pageDone_ hook stops the next
            // page.
            if (cancelled_ || !sheet.Printable())
                return;
            // pages_ counts over the whole document, so only its first page skips NewPage.
            if (pages_ > 0)
                device_.NewPage();
            drawFrame(sheet, frame);
            drawRegion(sheet, frame.area, firstCol, colPages.Count(colPage), firstRow, rowPages.Count(rowPage));
            ++pages_;
            if (pageDone_)
                pageDone_();
            firstCol += colPages.Count(colPage);
        }
        firstRow += rowPages.Count(rowPage);
    }
}

void cuiSheetPrinter::drawFrame(cuiSheet& sheet, const cmcPrintFrame& frame)
{
    cmcCanvas& canvas = device_.Canvas();
    // The clip is widened to the whole page because the frame lies outside the cell area.
    canvas.SetClip(cmcRect{0, 0, device_.PageWidth(), device_.PageHeight()});
    cmcFont font = sheet.TitleFont().value_or(cmcFont{});
    font.SetHeight(-frame.lineHeight);
    font.style = 0;
    font.color = kBlack;
    canvas.SetFont(font);
    canvas.SetTextColour(kBlack);

    canvas.TextOut(edges_.left, frame.textTop, sheet.Title());
    std::string revision = store().GetText("GI_Sys_AppTitleRev", 0);
    // Right-aligned so that the text ends one pixel inside the right edge.
    canvas.TextOut(edges_.right - 1 - canvas.TextExtent(revision).width, frame.textTop, revision);
    canvas.FillRect(frame.topBar, kBlack);
    canvas.FillRect(frame.bottomBar, kBlack);
    std::string maker = store().GetText("GI_Sys_Maker", 0);
    canvas.TextOut(edges_.right - 1 - canvas.TextExtent(maker).width, frame.makerTop, maker);
}

void cuiSheetPrinter::drawRegion(cuiSheet& sheet, const cmcRect& area, int32_t firstCol, int32_t cols,
                                 int32_t firstRow, int32_t rows)
{
    const cmcGridPort& grid = *sheet.Grid();
    // Lists the fixed lines, then the page's own range, e.g. fixed 2, first 5, count 3 gives
    // 0,1,5,6,7.
    auto lines = [](int32_t fixed, int32_t first, int32_t count) {
        std::vector<int32_t> all;
        for (int32_t i = 0; i < fixed; ++i)
            all.push_back(i);
        for (int32_t i = first; i < first + count; ++i)
            all.push_back(i);
        return all;
    };
    const std::vector<int32_t> colList = lines(grid.FixedCols(), firstCol, cols);
    int32_t y = area.top;
    for (int32_t r : lines(grid.FixedRows(), firstRow, rows)) {
        const int32_t height = grid.RowHeight(r);
        int32_t x = area.left;
        for (int32_t c : colList) {
            const int32_t width = grid.ColWidth(c);
            // Each cell's rect is built by adding the grid's widths and heights onward from the
            // area's top-left corner.
            sheet.DrawCell(device_.Canvas(), c, r, cmcRect{x, y, x + width, y + height});
            x += width;
        }
        y += height;
    }
}
