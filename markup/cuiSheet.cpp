/*
 * Turns a text-store sheet definition into a grid of cells on a host control and then runs it.
 * Build reads the style, counts rows and columns from the cell lines (loop directives repeat
 * rows), parses every cell into cells_, and restores or searches for a first selection. Drawing,
 * key, mouse and editor callbacks from the grid and host each end in a Display or Activation
 * dispatch to the cell handler. SelectCell goes through FocusCell, and MaySelect marks
 * multi-selections, closes the editor and reports the cell so the popup menu and main menu follow
 * it. Broadcast events redraw cells by logic, category or argument, or answer the current-cell
 * query.
 */
#include "markup/cuiSheet.h"

#include "markup/CellParser.h"
#include "markup/NameTables.h"
#include "markup/NestedBody.h"
#include "platform/Clock.h"
#include "platform/Fatal.h"
#include "base/cmcEvMan.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kClWindow = 0x80000005;
constexpr uint32_t kClWindowText = 0x80000008;
constexpr uint32_t kClHighlight = 0x8000000D;
constexpr uint32_t kClHighlightText = 0x8000000E;
constexpr uint32_t kClBtnFace = 0x8000000F;
constexpr uint32_t kClGrayText = 0x80000011;
constexpr uint32_t kClSilver = 0x00C0C0C0;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kDarkGrey = 0x00606060;
constexpr uint32_t kRuleGrey = 0x00808080;

// Each sheet takes the next number at construction. The number tags the owner-closing event and
// matches current-cell queries.
int32_t nextGridId = 0;

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The text after the first '=', or nothing when there is none.
std::optional<std::string> valueOf(const std::string& item)
{
    // The split is at the first '=', so "Key=a=b" yields "a=b".
    size_t eq = item.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return item.substr(eq + 1);
}

int32_t decimalOf(const std::string& item)
{
    std::optional<std::string> v = valueOf(item);
    // A missing '=' or a value that is not a number gives 0.
    return v ? int32_t(std::strtol(v->c_str(), nullptr, 10)) : 0;
}

// Every line of text yields an entry: an empty text gives one empty line, and "a\n" gives "a" and
// "".
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos)
            return lines;
        start = lf + 1;
    }
}

bool isWhiteCell(uint32_t colour) { return colour == kClWindow || colour == kWhite; }

// On paper the marks are outlines as wide as half the cell is high.
int32_t printedMarkSize(const cmcRect& r) { return std::max<int32_t>(4, (r.bottom - r.top) / 2); }

// A menu shortcut text ("Ctrl+Up", "Del", "Ctrl+C") as the sheet's key code and shift bits.
std::optional<std::pair<int, int>> shortcutKey(std::string_view text)
{
    int shift = 0;
    // Modifiers may appear in any order and accumulate, so "Ctrl+Shift+Del" gives the delete key
    // with both Ctrl and Shift bits.
    for (;;) {
        if (text.starts_with("Ctrl+"))
            shift |= keys::kCtrl, text.remove_prefix(5);
        else if (text.starts_with("Shift+"))
            shift |= keys::kShift, text.remove_prefix(6);
        else if (text.starts_with("Alt+"))
            shift |= keys::kAlt, text.remove_prefix(4);
        else
            break;
    }
    static const std::pair<std::string_view, int> named[] = {
        {"Del", keys::kDelete},   {"Delete", keys::kDelete}, {"Ins", keys::kInsert}, {"Insert", keys::kInsert},
        {"Up", keys::kUp},        {"Down", keys::kDown},     {"Left", keys::kLeft},  {"Right", keys::kRight},
        {"Enter", keys::kEnter},  {"Home", keys::kHome},     {"End", keys::kEnd},    {"PgUp", keys::kPageUp},
        {"PgDn", keys::kPageDown},
    };
    for (auto [name, code] : named)
        if (text == name)
            return std::make_pair(code, shift);
    // Only an uppercase letter or a digit maps to its own character code; lowercase letters match
    // nothing.
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9')))
        return std::make_pair(int(text[0]), shift);
    if (text.size() >= 2 && text[0] == 'F') {
        // "F5" gives 5. "F13" or "Fx" falls outside 1 to 12 and yields no key. A lone "F" was
        // already taken as a letter above.
        int n = std::atoi(std::string(text.substr(1)).c_str());
        if (n >= 1 && n <= 12)
            return std::make_pair(keys::kF1 + n - 1, shift);
    }
    // Any other text matches no key, so its menu item can never be reached by a shortcut.
    return std::nullopt;
}

} // namespace

cuiSheet::cuiSheet(cmcSheetHost& owner, const clsSheetCellId* caller, int32_t initialLogic, int32_t initialArgument,
                   cmcGTex* store, std::string sheetKey, const cmcImageList* markImages)
    : owner_(owner), store_(store), key_(std::move(sheetKey)), markImages_(markImages), initialLogic_(initialLogic),
      initialArgument_(initialArgument), gridId_(++nextGridId)
{
    // The caller is copied, so it stays valid after the caller's own object is gone.
    if (caller)
        callerId_ = *caller;
    activeCell_ = CreateActiveCell();
    owner_.SetHostEvents(this);
    EvMan().Register(&cuiSheet::onEvent, this);
}

cuiSheet::~cuiSheet()
{
    // Unregistering first keeps the sheet from receiving the events it sends while closing.
    EvMan().Unregister(&cuiSheet::onEvent, this);
    // Editor windows over this sheet's cells close with it.
    EvMan().Send(EvOwnerClosing, gridId_);
    // A drop event is sent only when a popup was mirrored into the menu.
    if (popupBuilt_)
        EvMan().Send(EvMenuDrop, 15);
    // The grid stops calling back before the host destroys the panels.
    if (grid_)
        grid_->SetEvents(nullptr);
    owner_.SetHostEvents(nullptr);
    owner_.DestroyPanels();
}

cmcGTex& cuiSheet::Store() const { return store_ ? *store_ : GTex(); }

void cuiSheet::SetParameters(const std::string& parameters) { parameters_ = parameters; }

void cuiSheet::SetPrintCanvas(cmcCanvas* canvas)
{
    printCanvas_ = canvas;
    // Example: 600 dpi gives a scale of 5, 300 dpi gives 2, and a screen-like 96 gives 1. Paddings
    // and minimum sizes are multiplied by this scale on paper.
    deviceScale_ = canvas ? std::max(1, canvas->PixelsPerInchY() / 120) : 1;
}

void cuiSheet::SetRestorePosition(int32_t col, int32_t row, int32_t leftCol, int32_t topRow)
{
    // The order is current column, current row, left column, top row. Build uses these values and
    // resets them to -1 when the cell is outside the grid.
    restore_[0] = col, restore_[1] = row, restore_[2] = leftCol, restore_[3] = topRow;
}

void cuiSheet::resetStyle()
{
    title_.clear();
    titleFont_.reset();
    // Defaults are restored before each style is read, so items dropped from the style do not
    // carry over from the last build.
    titleColour_ = kTitleColourDefault;
    fixedCols_ = fixedRows_ = 0;
    printFontRatio_ = 100;
    multiSelect_ = MultiNone;
    noPrint_ = false;
}

void cuiSheet::Build()
{
    // Without a handler set from outside, the sheet's own cell logic is used.
    if (!handler_)
        handler_ = activeCell_.get();
    // building_ makes DrawCell and handleEvent return at once while cells_ is being replaced.
    building_ = true;

    if (grid_) {
        // A rebuild starts from fresh panels and cells; the variables carry on.
        EvMan().Send(EvOwnerClosing, gridId_);
        if (popupBuilt_)
            EvMan().Send(EvMenuDrop, 15);
        popupBuilt_ = false;
        lastPopupName_.clear();
        grid_->SetEvents(nullptr);
        grid_ = nullptr;
        owner_.DestroyPanels();
    }
    resetStyle();
    for (const std::string& item : PlainItems(Store().GetText(key_ + "_Style", 0)))
        StyleItem(item);

    if (!title_.empty())
        owner_.CreateTitle(title_, titleFont_, titleColour_);
    // A framed sheet gets a raised grid panel; every other sheet gets a lowered one.
    grid_ = &owner_.CreateGrid(framed_ ? cmcSheetHost::Frame::Raised : cmcSheetHost::Frame::Lowered);
    grid_->SetEvents(this);

    BuildCells();

    grid_->SetThumbTracking(true);
    // Fixed counts are capped one below the totals, so at least one column and one row can still
    // scroll. Example: FixedRows=5 on a 3-row sheet fixes 2.
    grid_->SetFixed(std::min(fixedCols_, colCount_ - 1), std::min(fixedRows_, rowCount_ - 1));
    grid_->ShowScrollBars(true);
    owner_.SetAutoPopup(false);

    // Anchors and the last report are cleared, so the first report after the build is sent in
    // full.
    anchorCol_ = anchorRow_ = -1;
    multiPresent_ = false;
    lastReportCol_ = lastReportRow_ = -1;
    // SelectCell may focus (0,0) even if it is not selectable. The down, up, right and left moves
    // then step onto selectable cells and set the sticky column and row. Without any selectable
    // cell the focus stays at (0,0).
    SelectCell(0, 0);
    MoveSelection(0, 1);
    MoveSelection(0, -1);
    MoveSelection(1, 0);
    MoveSelection(-1, 0);

    owner_.ShowPanels();

    bool restored = false;
    int32_t rc = restore_[0], rr = restore_[1];
    // A saved position inside the grid counts as restored even when its cell cannot be selected.
    // That skips the initial-logic search but leaves the default selection in place.
    if (rc >= 0 && rr >= 0 && inGrid(rc, rr)) {
        if (selectable(rc, rr)) {
            grid_->SetLeftCol(restore_[2]);
            grid_->SetTopRow(restore_[3]);
            SelectCell(rc, rr);
        }
        restored = true;
    } else {
        std::fill(std::begin(restore_), std::end(restore_), -1);
    }
    // The search runs row by row for the first selectable cell with the initial logic and
    // argument. Setting r = rowCount_ together with break ends both loops.
    if (!restored && initialLogic_ != 0) {
        for (int32_t r = 0; r < rowCount_; ++r)
            for (int32_t c = 0; c < colCount_; ++c) {
                const cmcCellObj& cell = CellAt(c, r);
                if (cell.Selectable() && cell.logic == initialLogic_ && cell.argument == initialArgument_) {
                    SelectCell(c, r);
                    r = rowCount_;
                    break;
                }
            }
    }

    building_ = false;
    grid_->InvalidateAll();
    // Not forced, so the popup menu is rebuilt only if the reported cell differs from the last
    // one.
    selectionReport(grid_->Col(), grid_->Row(), false);
}

void cuiSheet::StyleItem(const std::string& item)
{
    // Items match by prefix, so any text after the key name and before '=' is ignored. An empty
    // title value keeps the title empty.
    if (startsWith(item, "TitleString")) {
        std::optional<std::string> v = valueOf(item);
        if (v && !v->empty())
            title_ = *v;
    } else if (startsWith(item, "TitleColor")) {
        if (std::optional<std::string> v = valueOf(item))
            ParseColor(*v, titleColour_);
    } else if (startsWith(item, "TitleFont")) {
        if (std::optional<std::string> v = valueOf(item)) {
            // The title font starts from a default font before the item's settings are applied.
            titleFont_ = cmcFont{};
            ParseFont(*v, *titleFont_);
        }
    } else if (startsWith(item, "FixedCols")) {
        fixedCols_ = decimalOf(item);
    } else if (startsWith(item, "FixedRows")) {
        fixedRows_ = decimalOf(item);
    } else if (item == "NoPrint") {
        noPrint_ = true;
    } else if (startsWith(item, "PrintFontRatio")) {
        printFontRatio_ = decimalOf(item);
    } else if (startsWith(item, "MultiSelect")) {
        std::optional<std::string> v = valueOf(item);
        // A value other than "Cell" or "Line", or no value at all, turns multi-selection off.
        multiSelect_ = v && *v == "Cell" ? MultiCell : v && *v == "Line" ? MultiLine : MultiNone;
    }
}

void cuiSheet::DirectiveItem(const std::string& item)
{
    if (std::optional<int32_t> count = LoopFromCount(item)) {
        loopStart_ = lineIndex_;
        // A loop counts at least once, whatever count it names.
        loopCount_ = std::max(*count, 1);
        loopBody_.clear();
    } else if (IsLoopTo(item)) {
        loopEnd_ = lineIndex_;
    }
}

void cuiSheet::SetRowSource(int32_t row, int32_t lineIndex)
{
    if (row < 0)
        return;
    if (size_t(row) >= rowSource_.size())
        rowSource_.resize((size_t(row) / 32 + 1) * 32, 0);
    rowSource_[size_t(row)] = lineIndex;
}

void cuiSheet::BuildCells()
{
    // The basic cell comes first, because the grid font, the grid colour and the fallback font
    // used for measuring all come from it.
    BuildBasicCell();
    if (const cmcFont* font = EffectiveFont(*basicCell_))
        owner_.SetGridFont(*font);
    grid_->SetColour(basicCell_->color);

    // Counting rows and columns comes first, because cells_ and the size lists are allocated from
    // those counts.
    SizeCells(key_ + "_Cells");

    // Cells are stored row by row: the cell at (col, row) sits at row * colCount_ + col.
    cells_.assign(size_t(colCount_) * size_t(rowCount_), cmcCellCapsule{});
    // Every column and row starts at one unit: 1 on screen, the device scale on paper. Widen and
    // Heighten cells can only enlarge them.
    int32_t unit = printCanvas_ ? std::max(1, deviceScale_) : 1;
    colWidths_.assign(size_t(colCount_), unit);
    rowHeights_.assign(size_t(rowCount_), unit);
    // A value equal to the count means no selectable cell has been found yet.
    firstSelectableCol_ = colCount_;
    firstSelectableRow_ = rowCount_;

    FillCells(key_ + "_Cells");

    // The base is added after all cells are filled, so the +1 numbering of repeated rows is
    // shifted as a whole. Example: base 100 turns arguments 0, 1, 2 into 100, 101, 102.
    for (cmcCellCapsule& capsule : cells_)
        capsule.cell.argument += argumentBase_;
    basicCell_->argument += argumentBase_;

    grid_->SetSize(colCount_, rowCount_);
    grid_->SetDefaultSizes(unit, unit);
    for (int32_t c = 0; c < colCount_; ++c)
        grid_->SetColWidth(c, colWidths_[size_t(c)]);
    for (int32_t r = 0; r < rowCount_; ++r)
        grid_->SetRowHeight(r, rowHeights_[size_t(r)]);
}

void cuiSheet::BuildBasicCell()
{
    std::string text = Store().GetText(key_ + "_BasicCell", 0);
    // The font items are appended after the stored basic cell text: an absolute height when one is
    // fixed, otherwise a percentage. When printing with a ratio other than 100, the ratio is
    // appended as a further percentage.
    if (fixedFontHeight_ != 0)
        text += "{(Font=,,," + std::to_string(fixedFontHeight_) + ",,,)}";
    else
        text += "{(Font=,,,%" + std::to_string(viewFontPercentage_) + ",,,)}";
    if (printCanvas_ && printFontRatio_ != 100)
        text += "{(Font=,,,%" + std::to_string(printFontRatio_) + ",,,)}";
    basicCell_ = std::make_unique<cmcCellObj>();
    SplitCell(text, *basicCell_, nullptr, nullptr);
}

void cuiSheet::SizeCells(const std::string& blockKey)
{
    cmcGTex& store = Store();
    // All counting state is reset because this runs on every Build.
    rowSource_.clear();
    rowsSoFar_ = colsSoFar_ = 0;
    loopStart_ = loopEnd_ = loopCount_ = -1;
    loopBody_.clear();
    skipCount_ = 0;

    // The loop ends only at a line that starts with '#'.
    for (lineIndex_ = 0;; ++lineIndex_) {
        std::string line = store.GetText(blockKey, lineIndex_);
        if (!line.empty() && line[0] == '#')
            break;
        // While skipCount_ is positive, lines are passed over without becoming rows or directives.
        if (skipCount_ > 0) {
            --skipCount_;
            continue;
        }
        if (IsDirectiveLine(line)) {
            for (const std::string& item : PlainItems(line))
                DirectiveItem(item);
            // The body has already become rows once during the first pass, so only count - 1 more
            // copies are added. Example: count 3 with a two-line body gives 6 rows from lines L1,
            // L2, L1, L2, L1, L2.
            if (loopStart_ >= 0 && loopEnd_ >= 0 && loopCount_ >= 1) {
                for (int32_t k = 1; k < loopCount_; ++k)
                    for (int32_t bodyLine : loopBody_)
                        SetRowSource(rowsSoFar_++, bodyLine);
                loopStart_ = loopEnd_ = loopCount_ = -1;
                loopBody_.clear();
            }
            // Directive lines never become rows.
            continue;
        }
        // The line with the most cells sets the column count.
        colsSoFar_ = std::max(colsSoFar_, CountCells(line));
        SetRowSource(rowsSoFar_++, lineIndex_);
        // Lines between a loop start and its end are recorded as the loop body.
        if (loopStart_ >= 0 && loopEnd_ < 0)
            loopBody_.push_back(lineIndex_);
    }
    colCount_ = colsSoFar_;
    rowCount_ = rowsSoFar_;
    if (colCount_ == 0 || rowCount_ == 0)
        platform::fatal("Illegal Cell assign");
}

void cuiSheet::FillCells(const std::string& blockKey)
{
    cmcGTex& store = Store();
    cmcCanvas& canvas = measureCanvas();
    int32_t s = deviceScale_;
    int32_t previousLine = -1;
    int32_t previousCount = 0;

    for (int32_t r = 0; r < rowCount_; ++r) {
        RowHook(r);
        int32_t line = rowSource_[size_t(r)];
        // A row repeats only when it comes from the same line as the row before it, which happens
        // with a one-line loop body. Longer bodies are parsed again on each copy.
        bool repeat = r > 0 && line == previousLine;
        if (repeat) {
            for (int32_t c = 0; c < previousCount; ++c) {
                CellHook(c, r);
                cmcCellObj& cell = CellAt(c, r);
                CopyCell(cell, CellAt(c, r - 1));
                // Each repeated copy counts one up from the row above. Example: a body line with
                // argument 5 repeated three times gives 5, 6, 7.
                cell.argument += 1;
                if (cell.Selectable()) {
                    firstSelectableCol_ = std::min(firstSelectableCol_, c);
                    firstSelectableRow_ = std::min(firstSelectableRow_, r);
                }
            }
            rowHeights_[size_t(r)] = rowHeights_[size_t(r - 1)];
        } else {
            std::string text = store.GetText(blockKey, line);
            std::string_view rest = text;
            int32_t c = 0;
            for (; c < colCount_; ++c) {
                CellHook(c, r);
                cmcCellObj& cell = CellAt(c, r);
                // SplitCell returns the rest of the line after this cell, or nothing at the line's
                // end. Columns after that keep default cells.
                std::optional<std::string_view> next = SplitCell(rest, cell, &variables_, basicCell_.get());
                // The variables were needed only while parsing; the cell keeps no pointer to them.
                cell.variables = nullptr;
                if (cell.Has(cmcCellObj::kWiden) || cell.Has(cmcCellObj::kHeighten)) {
                    cmcSize size = measure(canvas, fontOf(cell), cell.text.value_or(std::string()));
                    if (cell.Has(cmcCellObj::kWiden))
                        colWidths_[size_t(c)] =
                            std::max(colWidths_[size_t(c)], size.width + 8 * s + markRoom(cell, size.height + 2 * s));
                    if (cell.Has(cmcCellObj::kHeighten))
                        rowHeights_[size_t(r)] = std::max(rowHeights_[size_t(r)], size.height + 2 * s);
                }
                if (cell.Selectable()) {
                    firstSelectableCol_ = std::min(firstSelectableCol_, c);
                    firstSelectableRow_ = std::min(firstSelectableRow_, r);
                }
                if (!next)
                    break;
                rest = *next;
            }
            // This is the number of columns parsed on the line, which is what a repeated row below
            // copies.
            previousCount = std::min(c + 1, colCount_);
        }
        previousLine = line;
    }
}

// Called for each row before it is filled; it does nothing here.
void cuiSheet::RowHook(int32_t) {}

void cuiSheet::CellHook(int32_t, int32_t) {}

cmcCellCapsule& cuiSheet::CapsuleAt(int32_t col, int32_t row)
{
    // Any cell access outside the grid, or before cells exist, is fatal.
    if (cells_.empty() || !inGrid(col, row))
        platform::fatal("Illegal Cell selection");
    return cells_[size_t(row) * size_t(colCount_) + size_t(col)];
}

bool cuiSheet::inGrid(int32_t col, int32_t row) const
{
    return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_;
}

bool cuiSheet::selectable(int32_t col, int32_t row) const
{
    return inGrid(col, row) && !cells_.empty() &&
           cells_[size_t(row) * size_t(colCount_) + size_t(col)].cell.Selectable();
}

const cmcFont& cuiSheet::fontOf(const cmcCellObj& cell) const
{
    // The cell's own font comes first, then the basic cell's font, then a default font.
    static const cmcFont fallback;
    if (cell.font)
        return *cell.font;
    if (const cmcFont* font = EffectiveFont(*basicCell_))
        return *font;
    return fallback;
}

int32_t cuiSheet::markRoom(const cmcCellObj& cell, int32_t rowHeight) const
{
    // A right-aligned value carries its mark at the cell's left edge: beside the widest value
    // there must be room for it, or the mark covers the first letter. On paper the mark is an
    // outline half a row high, drawn with or without the screen's pictures.
    if ((!markImages_ && !printCanvas_) || !cell.HasLogic() || cell.HorizontalAlign() != cmcCellObj::Right)
        return 0;
    if (printCanvas_) {
        int32_t markWidth = printedMarkSize(cmcRect{0, 0, 0, rowHeight});
        return std::max(0, markWidth / 8 + markWidth + 1 - 4 * deviceScale_);
    }
    // Example on screen: a 16-wide picture at scale 1 needs 2 + 16 + 1 - 4 = 15. On paper, a row
    // 40 high gives a 20-wide mark, and at scale 2 that needs 2 + 20 + 1 - 8 = 15.
    int32_t markWidth = markImages_->Width();
    return std::max(0, markWidth / 8 + markWidth + 1 - 4) * deviceScale_;
}

// When printing, text is measured on the print canvas, so widths come out in device pixels.
cmcCanvas& cuiSheet::measureCanvas() { return printCanvas_ ? *printCanvas_ : grid_->MeasureCanvas(); }

cmcSize cuiSheet::measure(cmcCanvas& canvas, const cmcFont& font, const std::string& text) const
{
    canvas.SetFont(font);
    cmcSize total;
    // Multi-line text takes the widest line and adds up the line heights.
    for (const std::string& line : splitLines(text)) {
        cmcSize size = canvas.TextExtent(line);
        total.width = std::max(total.width, size.width);
        total.height += size.height;
    }
    return total;
}

void cuiSheet::fillId(clsSheetCellId& id, int32_t col, int32_t row, cmcCanvas* canvas, bool current)
{
    // callerId_ is held by this sheet, so the pointer stays valid for the dispatch.
    id.caller = callerId_ ? &*callerId_ : nullptr;
    id.owner = grid_;
    id.ownerAgain = grid_;
    id.cell = &CellAt(col, row);
    id.canvas = canvas;
    id.markImages = markImages_;
    id.cellRect = grid_->CellRect(col, row);
    id.Set(clsSheetCellId::CurrentCell, current);
    id.Set(clsSheetCellId::Printing, printCanvas_ != nullptr);
    id.callText = callText_;
    id.parameterText = parameters_;
    id.sheetId = gridId_;
}

void cuiSheet::Activate(int32_t col, int32_t row, int32_t command, int32_t menuValue,
                        const std::optional<std::string>& edited)
{
    std::optional<std::string> input = edited;
    // Each repeat waits a little less than the one before, until repeats follow without a pause.
    int32_t delay = kRepeatDelayMs;
    for (;;) {
        clsSheetCellId id;
        fillId(id, col, row, nullptr, col == grid_->Col() && row == grid_->Row());
        id.redraw = [this](const clsSheetCellId& changed, int32_t mask) { RedrawByMask(changed, mask); };
        // Redisplays the current cell and opens the editor on the text and selection the logic
        // writes for it.
        id.reopenEditor = [this] {
            clsSheetCellId again;
            fillId(again, grid_->Col(), grid_->Row(), nullptr, true);
            handler_->Dispatch(again, cmcCellHandler::Display);
            OpenEditor(grid_->Col(), grid_->Row(), again.outputText, again.selectionStart, again.selectionLength);
        };
        id.command = command;
        id.menuValue = menuValue;
        id.selectedArguments = selectedArguments();
        // Edited text commits as command 0, with the edit origin.
        if (input) {
            id.origin = clsSheetCellId::OriginEdit;
            id.command = 0;
            id.inputText = *input;
        }

        // A framed selection window reacts only to commands 13 and 256. It hands the chosen cell
        // to the caller's cell logic, with choice origin, and then hides, whether or not a caller
        // exists.
        if (framed_) {
            if (id.command != 13 && id.command != 256)
                break;
            if (callerId_) {
                clsSheetCellId choice = *callerId_;
                choice.caller = &id;
                choice.origin = clsSheetCellId::OriginChoice;
                handler_->Dispatch(choice, cmcCellHandler::Activation);
            }
            owner_.HideOwner();
            break;
        }

        int result = handler_->Dispatch(id, cmcCellHandler::Activation);
        // The logic asked for a cell to be selected by category, logic and argument. The target
        // becomes the new col and row, so an editor opens there. When several rows were selected
        // and the target is one row away, the marks move by the same amount.
        if (id.reselect) {
            for (int32_t r = 0; r < rowCount_; ++r)
                for (int32_t c = 0; c < colCount_; ++c) {
                    const cmcCellObj& cell = CellAt(c, r);
                    if (cell.Selectable() && cell.category == id.reselectCategory && cell.logic == id.reselectLogic &&
                        cell.argument == id.reselectArgument) {
                        const int32_t moved = r - row;
                        const bool rowsMoved = id.selectedArguments.size() > 1 && (moved == 1 || moved == -1);
                        std::vector<std::pair<int32_t, int32_t>> marked;
                        if (rowsMoved)
                            marked = markedCells();
                        SelectCell(c, r);
                        // Rows that moved together stay selected together.
                        if (rowsMoved)
                            restoreMarks(marked, moved);
                        col = c, row = r;
                        r = rowCount_;
                        break;
                    }
                }
        }
        if (result == cmcCellHandler::OpenEditor)
            OpenEditor(col, row, id.outputText, id.selectionStart, id.selectionLength);
        if (id.repeatCommand == 0)
            break;
        command = id.repeatCommand;
        menuValue = 0;
        if (delay > 0) {
            // The grid is repainted before the pause, so each repeat is seen.
            grid_->Repaint();
            platform::clock().sleepMs(uint32_t(delay));
            delay = std::max(0, delay - kRepeatDelayStepMs);
        }
        input.reset(); // the edit is committed once; a repeat carries only its command
    }
    // The main menu is refreshed after every activation, including ones that stop early.
    EvMan().Send(EvMenuRefresh);
}

bool cuiSheet::step(int32_t& col, int32_t& row, int32_t dx, int32_t dy, bool wrap)
{
    // Straight scan along the row or column.
    int32_t c = col, r = row;
    for (;;) {
        c += dx, r += dy;
        if (wrap) {
            // The modulo keeps negatives in range. Example: with 5 columns, -1 becomes (-1 % 5 +
            // 5) % 5 = 4. The scan stops after a full cycle back to the start.
            c = (c % colCount_ + colCount_) % colCount_;
            r = (r % rowCount_ + rowCount_) % rowCount_;
            if (c == col && r == row)
                break;
        } else if (!inGrid(c, r)) {
            break;
        }
        if (selectable(c, r)) {
            col = c, row = r;
            return true;
        }
    }
    if (framed_)
        return false;
    // Sideways: the selectable cell nearest the reference in each further column (row).
    if (dx != 0) {
        // In each further column, the row closest to the sticky row is picked; on a tie the upper
        // row wins, because the comparison is strict.
        for (c = col + dx; c >= 0 && c < colCount_; c += dx) {
            int32_t best = -1;
            for (r = 0; r < rowCount_; ++r)
                if (selectable(c, r) && (best < 0 || std::abs(r - stickyRow_) < std::abs(best - stickyRow_)))
                    best = r;
            if (best >= 0) {
                col = c, row = best;
                return true;
            }
        }
    } else {
        for (r = row + dy; r >= 0 && r < rowCount_; r += dy) {
            int32_t best = -1;
            for (c = 0; c < colCount_; ++c)
                if (selectable(c, r) && (best < 0 || std::abs(c - stickyCol_) < std::abs(best - stickyCol_)))
                    best = c;
            if (best >= 0) {
                col = best, row = r;
                return true;
            }
        }
    }
    return false;
}

void cuiSheet::MoveSelection(int32_t dx, int32_t dy)
{
    if (!grid_ || cells_.empty())
        return;
    // When both directions are given, the horizontal one wins.
    if (dx != 0)
        dy = 0;
    int32_t steps = std::abs(dx != 0 ? dx : dy);
    int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    int32_t sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    if (steps == 0)
        return;
    // Only single steps wrap, and only in framed sheets; page moves stop at the edge.
    bool wrap = framed_ && steps == 1;
    int32_t col = grid_->Col(), row = grid_->Row();
    // A move of n is n single steps. It stops at the first step that finds nothing, so PageDown
    // near the end stops on the last reachable cell.
    for (int32_t i = 0; i < steps; ++i)
        if (!step(col, row, sx, sy, wrap))
            break;
    stickyCol_ = col, stickyRow_ = row;
    SelectCell(col, row);
    // At or before the first selectable column or row, the grid scrolls back to the first
    // non-fixed one, bringing the cells before it into view.
    if (grid_->Col() <= firstSelectableCol_)
        grid_->SetLeftCol(grid_->FixedCols());
    if (grid_->Row() <= firstSelectableRow_)
        grid_->SetTopRow(grid_->FixedRows());
}

void cuiSheet::SelectCell(int32_t col, int32_t row)
{
    if (!grid_ || !inGrid(col, row))
        return;
    bool was = selecting_;
    // While selecting_ is set, MaySelect accepts a cell that is not selectable. The old value is
    // restored so that nested calls keep the outer setting.
    selecting_ = true;
    grid_->FocusCell(col, row);
    selecting_ = was;
}

bool cuiSheet::MaySelect(int32_t col, int32_t row)
{
    if (!inGrid(col, row) || cells_.empty())
        return false;
    if (!selecting_ && !selectable(col, row))
        return false;
    // moved compares against the current focus before it changes.
    bool moved = col != grid_->Col() || row != grid_->Row();
    if (multiSelect_ != MultiNone)
        updateMultiSelection(col, row);
    CloseEditor(false);
    stickyCol_ = col, stickyRow_ = row;
    if (moved) {
        const cmcCellObj& cell = CellAt(col, row);
        // The selected event carries category, logic and argument as three integers.
        int32_t address[3] = {cell.category, cell.logic, cell.argument};
        uint8_t bytes[sizeof address];
        std::memcpy(bytes, address, sizeof address);
        EvMan().Queue(EvSelected, bytes, sizeof bytes);
    }
    selectionReport(col, row, false);
    return true;
}

void cuiSheet::setMark(int32_t col, int32_t row, uint8_t bit, bool on)
{
    cmcCellCapsule& capsule = CapsuleAt(col, row);
    // Only selectable cells can gain a mark; any cell can lose one. The cell is invalidated only
    // when its marks change.
    if (on && !capsule.cell.Selectable())
        return;
    uint8_t marks = uint8_t(on ? capsule.marks | bit : capsule.marks & ~bit);
    if (marks != capsule.marks) {
        capsule.marks = marks;
        grid_->InvalidateCell(col, row);
    }
}

void cuiSheet::updateMultiSelection(int32_t col, int32_t row)
{
    int32_t curCol = grid_->Col(), curRow = grid_->Row();
    // The selection extends while Shift is held or a mouse button is down. Otherwise the anchor
    // moves to the new cell.
    bool extending = (shift_ & keys::kShift) != 0 || mouseSelection_;
    bool moving = col != curCol || row != curRow || multiPresent_;
    if (!extending || anchorCol_ < 0)
        anchorCol_ = col, anchorRow_ = row;
    if (!extending || !moving) {
        // A plain move clears every mark if a multi-selection exists, or only the old current
        // cell's mark if not.
        if (multiPresent_) {
            for (int32_t r = 0; r < rowCount_; ++r)
                for (int32_t c = 0; c < colCount_; ++c)
                    setMark(c, r, cmcCellCapsule::kMarked, false);
        } else if (inGrid(curCol, curRow)) {
            setMark(curCol, curRow, cmcCellCapsule::kMarked, false);
        }
        multiPresent_ = false;
    } else {
        int32_t c0 = std::min(anchorCol_, col), c1 = std::max(anchorCol_, col);
        int32_t r0 = std::min(anchorRow_, row), r1 = std::max(anchorRow_, row);
        // The box spanning anchor, new cell and old cell is scanned, so cells left outside a
        // shrinking rectangle lose their marks. Example: anchor (1,1), old (3,3), new (2,2) keeps
        // 1..2 by 1..2 marked and clears row 3 and column 3.
        int32_t o0 = std::min({anchorCol_, col, curCol}), o1 = std::max({anchorCol_, col, curCol});
        int32_t p0 = std::min({anchorRow_, row, curRow}), p1 = std::max({anchorRow_, row, curRow});
        for (int32_t r = p0; r <= p1; ++r)
            for (int32_t c = o0; c <= o1; ++c)
                if (inGrid(c, r))
                    setMark(c, r, cmcCellCapsule::kMarked, c >= c0 && c <= c1 && r >= r0 && r <= r1);
        multiPresent_ = true;
    }
    setMark(col, row, cmcCellCapsule::kMarked, true);
    refreshRowMarks();
}

void cuiSheet::refreshRowMarks()
{
    for (int32_t r = 0; r < rowCount_; ++r) {
        bool rowMarked = false;
        // In line mode, any marked cell marks its whole row on every non-fixed column.
        if (multiPresent_ && multiSelect_ == MultiLine)
            for (int32_t c = 0; c < colCount_ && !rowMarked; ++c)
                rowMarked = (CapsuleAt(c, r).marks & cmcCellCapsule::kMarked) != 0;
        for (int32_t c = 0; c < colCount_; ++c)
            setMark(c, r, cmcCellCapsule::kRowMark, rowMarked && c >= grid_->FixedCols());
    }
}

void cuiSheet::redrawMarked()
{
    if (!grid_)
        return;
    // Marked cells and the current cell are redrawn because their highlight colour depends on
    // whether the grid has focus.
    for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < colCount_; ++c)
            if (CapsuleAt(c, r).AnyMark())
                grid_->InvalidateCell(c, r);
    if (inGrid(grid_->Col(), grid_->Row()))
        grid_->InvalidateCell(grid_->Col(), grid_->Row());
}

void cuiSheet::dropPopup()
{
    if (popupBuilt_) {
        EvMan().Send(EvMenuDrop, 15);
        owner_.SetPopupMenu(std::string());
        popupBuilt_ = false;
    }
}

void cuiSheet::selectionReport(int32_t col, int32_t row, bool forced)
{
    // When printing, without a grid, without focus or outside the grid, the sheet only asks the
    // menu to refresh.
    if (printCanvas_ || !grid_ || !grid_->HasFocus() || !inGrid(col, row)) {
        EvMan().Send(EvMenuRefresh);
        return;
    }
    if (forced || col != lastReportCol_ || row != lastReportRow_) {
        lastReportCol_ = col, lastReportRow_ = row;
        std::string name = EffectivePopupMenu(CellAt(col, row));
        // The popup is rebuilt when forced, when the cell's popup name changes, or when a named
        // popup has not been built. A fill event carrying the name lets the main menu mirror it.
        if (forced || name != lastPopupName_ || (!popupBuilt_ && !name.empty())) {
            dropPopup();
            lastPopupName_ = name;
            if (!name.empty()) {
                owner_.SetPopupMenu(name);
                popupBuilt_ = true;
                EvMan().Send(EvMenuFill, 0, 0, name);
            }
        }
    }
    EvMan().Send(EvMenuRefresh);
}

bool cuiSheet::popupShortcut(int key, int shift)
{
    // Enter keeps its own way: it activates the cell as a typed character. Menu shortcuts are
    // keys with Ctrl or Alt, Delete, Insert and the function keys; other keys stop here.
    const bool named = key == keys::kDelete || key == keys::kInsert || (key >= keys::kF1 && key <= keys::kF12);
    // Framed sheets take no popup shortcuts, and key 0 never matches.
    if (framed_ || key == 0 || ((shift & (keys::kCtrl | keys::kAlt)) == 0 && !named))
        return false;
    const int32_t col = grid_->Col(), row = grid_->Row();
    if (!inGrid(col, row))
        return false;
    const std::string name = EffectivePopupMenu(CellAt(col, row));
    // The popup definition is read from the global text store, not from the sheet's own store.
    if (name.empty() || !GTex().HasKey(name + "_Body"))
        return false;
    cmcCellObj basic;
    SplitCell(GText(name + "_BasicCell", 0), basic, nullptr, nullptr);
    clsSheetCellId owner;
    fillId(owner, col, row, nullptr, true);
    int32_t chosen = 0;
    WalkNestedBody(GTex(), name + "_Body", -1, [&](int32_t, std::string_view text) {
        cmcCellObj item;
        SplitCell(text, item, nullptr, &basic);
        if (chosen != 0 || !item.logicText || !item.HasLogic())
            return int32_t(0);
        bool matches = false;
        // The item's shortcut text may list several keys separated by commas, such as
        // "Ctrl+C,Ctrl+Ins". The modifier bits must match exactly, and only the first matching
        // item is used.
        for (size_t start = 0; start != std::string::npos && !matches;) {
            const size_t comma = item.logicText->find(',', start);
            const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
            std::optional<std::pair<int, int>> shortcut = shortcutKey(std::string_view(*item.logicText).substr(start, length));
            matches = shortcut && shortcut->first == key && shortcut->second == shift;
            start = comma == std::string::npos ? comma : comma + 1;
        }
        if (!matches)
            return int32_t(0);
        // As the menu would show it: a disabled or hidden item does nothing.
        for (int flag = 0; flag < 4; ++flag)
            item.SetFlag(flag, false);
        clsSheetCellId state;
        state.owner = grid_;
        state.cell = &item;
        state.caller = &owner;
        handler_->Dispatch(state, cmcCellHandler::Display);
        if (!item.Flag(1) && !item.Flag(2))
            chosen = item.logic;
        return int32_t(0);
    });
    if (chosen == 0)
        return false;
    // The chosen logic is activated as a menu value with command 0, the same way a popup choice
    // is.
    Activate(col, row, 0, chosen);
    return true;
}

std::vector<int32_t> cuiSheet::selectedArguments()
{
    std::vector<int32_t> arguments;
    if (!multiPresent_)
        return arguments;
    // Each row adds at most one argument: that of its first marked cell that has a logic and a
    // category. The result is empty without a multi-selection.
    for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < colCount_; ++c) {
            const cmcCellCapsule& capsule = CapsuleAt(c, r);
            if ((capsule.marks & cmcCellCapsule::kMarked) && capsule.cell.HasLogic() && capsule.cell.HasCategory()) {
                arguments.push_back(capsule.cell.argument);
                break;
            }
        }
    return arguments;
}

std::vector<std::pair<int32_t, int32_t>> cuiSheet::markedCells()
{
    std::vector<std::pair<int32_t, int32_t>> marked;
    for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < colCount_; ++c)
            if (CapsuleAt(c, r).marks & cmcCellCapsule::kMarked)
                marked.emplace_back(c, r);
    return marked;
}

void cuiSheet::restoreMarks(const std::vector<std::pair<int32_t, int32_t>>& marked, int32_t dy)
{
    for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < colCount_; ++c)
            setMark(c, r, cmcCellCapsule::kMarked, false);
    // Marks are moved by dy. A target outside the grid or not selectable stays unmarked, and the
    // anchor moves with the marks.
    for (auto [c, r] : marked)
        if (inGrid(c, r + dy))
            setMark(c, r + dy, cmcCellCapsule::kMarked, true);
    // A single remaining mark no longer counts as a multi-selection.
    multiPresent_ = marked.size() > 1;
    if (anchorRow_ >= 0)
        anchorRow_ += dy;
    refreshRowMarks();
}

void cuiSheet::clearStatus() { EvMan().Send(EvStatusClear, int32_t(kClWindowText), int32_t(kClBtnFace), std::string()); }

void cuiSheet::RedrawByMask(const clsSheetCellId& id, int32_t mask)
{
    if (id.cell)
        RedrawByMask(*id.cell, mask);
}

void cuiSheet::RedrawByMask(const cmcCellObj& changed, int32_t mask)
{
    if (!grid_ || cells_.empty())
        return;
    // Every row and column from 0 up to one beyond the visible range is checked; cells further on
    // are skipped.
    int32_t lastRow = std::min(rowCount_ - 1, grid_->TopRow() + grid_->VisibleRowCount() + 1);
    int32_t lastCol = std::min(colCount_ - 1, grid_->LeftCol() + grid_->VisibleColCount() + 1);
    bool changedHasCategory = changed.HasCategory();
    for (int32_t r = 0; r <= lastRow; ++r)
        for (int32_t c = 0; c <= lastCol; ++c) {
            const cmcCellObj& cell = CellAt(c, r);
            bool logic = cell.HasLogic();
            // The mask bits combine with OR. The argument tests apply only when the changed cell
            // has a category. NeighbourArgument uses 64 bits to avoid overflow; with argument 7 it
            // hits 6, 7 and 8 within the same category.
            bool hit = ((mask & SameLogicArgument) && cell.logic == changed.logic && cell.argument == changed.argument) ||
                       ((mask & SameCategory) && cell.category == changed.category) ||
                       ((mask & SameLogic) && cell.logic == changed.logic) ||
                       ((mask & SameArgument) && cell.argument == changed.argument && changedHasCategory && logic) ||
                       ((mask & NeighbourArgument) && cell.category == changed.category &&
                        std::abs(int64_t(cell.argument) - changed.argument) <= 1 && logic) ||
                       ((mask & AnyLogic) && logic) ||
                       ((mask & ArgumentFrom) && cell.argument >= changed.argument && changedHasCategory && logic) ||
                       ((mask & ArgumentUpTo) && cell.argument <= changed.argument && changedHasCategory && logic);
            if (hit)
                grid_->InvalidateCell(c, r);
        }
}

void cuiSheet::onEvent(void* context, const cmcEvent& event) { static_cast<cuiSheet*>(context)->handleEvent(event); }

void cuiSheet::handleEvent(const cmcEvent& event)
{
    if (building_ || !grid_ || cells_.empty())
        return;
    // Events name a row by its argument alone; it is a row of this sheet's own list.
    cmcCellObj changed;
    // Events give a bare value, so the changed cell takes this sheet's basic category; the
    // argument masks then compare against that category.
    changed.category = basicCell_ ? basicCell_->category : cmcCellObj::kNoCategory;
    switch (event.id) {
    case EvCurrentCell:
        // A value of 0 asks whichever sheet answers; any other value must be this sheet's id. The
        // answer is category, logic, argument, column and row.
        if (event.value1 == 0 || event.value1 == gridId_) {
            const cmcCellObj& cell = CellAt(grid_->Col(), grid_->Row());
            int32_t record[5] = {cell.category, cell.logic, cell.argument, grid_->Col(), grid_->Row()};
            uint8_t bytes[sizeof record];
            std::memcpy(bytes, record, sizeof record);
            EvMan().Answer(bytes, sizeof bytes);
        }
        break;
    case EvRedraw:
    case EvImageReplaced:
        RedrawByMask(changed, AnyLogic);
        break;
    case EvRedrawCategory:
        changed.category = event.value1;
        RedrawByMask(changed, SameCategory);
        break;
    case EvRedrawLogic:
        changed.logic = event.value1;
        RedrawByMask(changed, SameLogic);
        break;
    case EvRedrawArgument:
        changed.argument = event.value1;
        RedrawByMask(changed, SameArgument);
        break;
    case EvRedrawUpTo:
        changed.argument = event.value1;
        RedrawByMask(changed, ArgumentUpTo);
        break;
    case EvRedrawFrom:
        changed.argument = event.value1;
        RedrawByMask(changed, ArgumentFrom);
        break;
    case EvCommitEdit:
        CommitEditor();
        break;
    default:
        break;
    }
}

void cuiSheet::ownerOfTagAlong(int32_t& col, int32_t row)
{
    // Only a tag-along cell that is not itself selectable is moved. Walking left, it takes the
    // first selectable cell, and a cell that neither tags along nor can be selected stops the walk
    // with col unchanged. Example: column 2 selectable, columns 3 and 4 tag along, so column 4
    // maps to 2.
    if (!inGrid(col, row) || !CellAt(col, row).TagAlong() || CellAt(col, row).Selectable())
        return;
    for (int32_t c = col - 1; c >= 0; --c) {
        const cmcCellObj& cell = CellAt(c, row);
        if (cell.Selectable()) {
            col = c;
            return;
        }
        if (!cell.TagAlong())
            return;
    }
}

bool cuiSheet::cellUnderPointer(int32_t x, int32_t y, int32_t& col, int32_t& row)
{
    if (!grid_ || cells_.empty() || !grid_->MouseToCell(x, y, col, row) || !inGrid(col, row))
        return false;
    ownerOfTagAlong(col, row);
    return true;
}

void cuiSheet::DrawCell(cmcCanvas& screen, int32_t col, int32_t row, const cmcRect& rect)
{
    // Zero-sized columns and rows draw nothing.
    if (building_ || cells_.empty() || !inGrid(col, row) || colWidths_[size_t(col)] < 1 ||
        rowHeights_[size_t(row)] < 1)
        return;
    cmcCanvas& canvas = printCanvas_ ? *printCanvas_ : screen;
    bool printing = printCanvas_ != nullptr;
    canvas.SetClip(rect);

    cmcRect r = rect;
    int32_t ownerCol = col;
    // A joined cell widens its rectangle left to the owning cell and draws the owner's content,
    // clipped to its own rectangle. Example: column 3 joined, column 2 joined, column 1 not, so
    // the left edge moves back by the widths of columns 2 and 1 and the owner is column 1.
    if (CellAt(col, row).Has(cmcCellObj::kJoined)) {
        int32_t c = col - 1;
        while (c > 0 && CellAt(c, row).Has(cmcCellObj::kJoined)) {
            r.left -= grid_->ColWidth(c);
            --c;
        }
        if (c >= 0) {
            r.left -= grid_->ColWidth(c);
            ownerCol = c;
        }
    }
    cmcCellCapsule& capsule = CapsuleAt(ownerCol, row);
    cmcCellObj& cell = capsule.cell;

    bool current = ownerCol == grid_->Col() && row == grid_->Row();
    bool selected = capsule.AnyMark() || current;
    // A tag-along cell is highlighted when the cell it belongs to is current.
    if (!selected && cell.TagAlong() && !cell.Selectable() && row == grid_->Row()) {
        int32_t c = ownerCol;
        ownerOfTagAlong(c, row);
        selected = c != ownerCol && c == grid_->Col();
    }

    uint32_t colour = cell.color;
    uint32_t background = colour;
    bool darkPrint = false;
    // On paper a white cell stays white and any other colour prints dark grey. On screen a
    // selected cell keeps its colour under the editor; otherwise it uses the highlight colour with
    // focus or in a framed sheet, and the button face without.
    if (printing) {
        darkPrint = !isWhiteCell(colour);
        background = darkPrint ? kDarkGrey : kWhite;
    } else if (selected) {
        if (owner_.EditorShowing())
            background = colour;
        else
            background = grid_->HasFocus() || framed_ ? kClHighlight : kClBtnFace;
    }
    // A white background is left unfilled.
    if (background != kWhite)
        canvas.FillRect(r, background);

    if (cell.Has(cmcCellObj::kBottomRule)) {
        // The rule is white on a coloured cell, black on paper, and grey on screen.
        uint32_t rule = !isWhiteCell(colour) ? kWhite : printing ? kBlack : kRuleGrey;
        canvas.FillRect(cmcRect{r.left, r.bottom - 1, r.right, r.bottom}, rule);
    }

    const cmcFont& font = fontOf(cell);
    canvas.SetFont(font);
    uint32_t textColour = font.color;
    if (background == kClHighlight)
        textColour = kClHighlightText;

    if (printing)
        textColour = darkPrint ? kWhite : kBlack;
    else if (selected && background == kClBtnFace &&
             (textColour == kClBtnFace || textColour == kClSilver || textColour == kClGrayText))
        textColour = kClWindow;

    std::string text;
    bool bound = cell.HasLogic();
    // A cell with a logic shows the text its Display dispatch writes, and may change its text
    // colour. Other cells show their own text.
    if (bound) {
        drawingId_.Reset();
        fillId(drawingId_, ownerCol, row, &canvas, selected);
        drawingId_.cellRect = r;
        drawingId_.textColour = textColour;
        handler_->Dispatch(drawingId_, cmcCellHandler::Display);
        text = drawingId_.outputText;
        // On paper the text is black or white, whatever colour the logic asks for.
        if (!printing)
            textColour = drawingId_.textColour;
    } else {
        text = cell.text.value_or(std::string());
    }
    canvas.SetTextColour(textColour);

    int32_t s = deviceScale_;
    int32_t h = r.bottom - r.top + 1;
    int32_t w = r.right - r.left + 1;
    std::vector<std::string> lines = splitLines(text);
    std::vector<cmcSize> sizes;
    int32_t textHeight = 0;
    for (const std::string& line : lines) {
        sizes.push_back(canvas.TextExtent(line));
        textHeight += sizes.back().height;
    }
    // The default padding is one scaled pixel at the top and 4 at the sides. Example: a rectangle
    // 20 below its top (h = 21) holding two 8-high lines, centred vertically, starts at top + 2.
    int32_t y = r.top + s;
    if (cell.VerticalAlign() == cmcCellObj::Middle)
        y = r.top + (h - textHeight) / 2;
    else if (cell.VerticalAlign() == cmcCellObj::Bottom)
        y = r.top + h - textHeight - s - 1;
    int32_t textEnd = r.left;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t x = r.left + 4 * s;
        if (cell.HorizontalAlign() == cmcCellObj::Centre)
            x = r.left + (w - sizes[i].width) / 2;
        else if (cell.HorizontalAlign() == cmcCellObj::Right)
            x = r.left + w - sizes[i].width - 4 * s;
        if (!lines[i].empty())
            canvas.TextOut(x, y, lines[i]);
        // The right end of the last line places a mark that goes right of the text.
        textEnd = x + sizes[i].width;
        y += sizes[i].height;
    }

    if (bound) {
        bool error = drawingId_.Has(clsSheetCellId::ErrorMark);
        bool warning = drawingId_.Has(clsSheetCellId::WarningMark);
        // On paper the marks are outlines of their own; they need no pictures.
        if ((error || warning) && (markImages_ || printing)) {
            // An automatic mark goes at the left of right-aligned text, where markRoom left space
            // for it, and right of the text otherwise.
            int position = drawingId_.markPosition;
            if (position == clsSheetCellId::MarkAuto)
                position = cell.HorizontalAlign() == cmcCellObj::Right ? clsSheetCellId::MarkLeft
                                                                       : clsSheetCellId::MarkRightOfText;
            int32_t markWidth = printing ? printedMarkSize(r) : markImages_->Width();
            // A left mark sits one eighth of its width in from the left edge; any other sits at
            // the right edge. A right-of-text mark is pulled left to the text's end if that is
            // nearer.
            int32_t x = position == clsSheetCellId::MarkLeft ? r.left + markWidth / 8 : r.right - markWidth - 1;
            if (position == clsSheetCellId::MarkRightOfText)
                x = std::min(x, textEnd);
            drawMark(canvas, r, error, x);
        }
        // The mark flags are cleared so the next Display starts without them.
        drawingId_.Set(clsSheetCellId::WarningMark, false);
        drawingId_.Set(clsSheetCellId::ErrorMark, false);
    }

    // The next cell is redrawn if it tags along, because its highlight follows this one.
    if (col + 1 < colCount_ && CellAt(col + 1, row).TagAlong())
        grid_->InvalidateCell(col + 1, row);
}

void cuiSheet::drawMark(cmcCanvas& canvas, const cmcRect& r, bool error, int32_t x)
{
    if (!printCanvas_) {
        // On screen, picture 5 marks an error and picture 4 a warning, bottom-aligned in the cell.
        canvas.DrawImage(*markImages_, error ? 5 : 4, x, r.bottom - markImages_->Height() - 1);
        return;
    }
    int32_t size = printedMarkSize(r);
    int32_t top = r.bottom - size - deviceScale_;
    if (error) {
        // The printed error cross is twelve points with arms t thick. Example: size 20 gives t = 3
        // and centre offset m = 10.
        int32_t t = std::max<int32_t>(1, size / 6);
        int32_t m = size / 2;
        int32_t cross[24] = {x,        top + t,        x + t,        top,           x + m,        top + m - t,
                             x + size - t, top,        x + size,     top + t,       x + m + t,    top + m,
                             x + size, top + size - t, x + size - t, top + size,    x + m,        top + m + t,
                             x + t,    top + size,     x,            top + size - t, x + m - t,   top + m};
        canvas.Polygon(cross, 12, kBlack, kBlack);
    } else {
        int32_t triangle[6] = {x + size / 2, top, x + size, top + size, x, top + size};
        canvas.Polygon(triangle, 3, kBlack, kWhite);
        // The warning is a white triangle with a stem and a dot inside, each bar one eighth of the
        // size and at least 1 pixel.
        int32_t bar = std::max<int32_t>(1, size / 8);
        int32_t cx = x + size / 2;
        int32_t stem[8] = {cx - bar / 2, top + size / 3, cx + bar - bar / 2, top + size / 3,
                           cx + bar - bar / 2, top + size * 3 / 4 - bar, cx - bar / 2, top + size * 3 / 4 - bar};
        canvas.Polygon(stem, 4, kBlack, kBlack);
        int32_t dot[8] = {cx - bar / 2, top + size - 2 * bar, cx + bar - bar / 2, top + size - 2 * bar,
                          cx + bar - bar / 2, top + size - bar, cx - bar / 2, top + size - bar};
        canvas.Polygon(dot, 4, kBlack, kBlack);
    }
}

bool cuiSheet::KeyDown(int key, int shift)
{
    // Any key press closes an open editor without committing it.
    CloseEditor(false);
    clearStatus();
    shift_ = shift;
    if (!grid_ || cells_.empty())
        return false;
    // Popup shortcuts are checked before any navigation.
    if (popupShortcut(key, shift))
        return true;
    int32_t col = grid_->Col(), row = grid_->Row();
    switch (key) {
    case keys::kRight:
    case keys::kLeft:
        MoveSelection(key == keys::kRight ? 1 : -1, 0);
        // At the edge, where the selection could not move, the key is activated with its code
        // times 256.
        if (grid_->Col() == col && grid_->Row() == row)
            Activate(col, row, key * 256);
        return true;
    case keys::kDown:
    case keys::kUp:
        // Up and Down with exactly Ctrl are consumed without moving.
        if (shift != keys::kCtrl)
            MoveSelection(0, key == keys::kDown ? 1 : -1);
        return true;
    case keys::kPageDown:
    case keys::kPageUp:
        MoveSelection(0, key == keys::kPageDown ? 10 : -10);
        return true;
    case keys::kHome:
    // Home and End are consumed and do nothing.
    case keys::kEnd:
        return true;
    default:
        if (key >= keys::kF1 && key <= keys::kF12) {
            Activate(col, row, key * 256);
            return true;
        }
        // Unhandled keys return false, leaving them to KeyPress as characters.
        return false;
    }
}

void cuiSheet::KeyPress(int character)
{
    // A typed character is activated as the command, so Enter arrives as 13.
    if (grid_ && !cells_.empty())
        Activate(grid_->Col(), grid_->Row(), character);
}

void cuiSheet::KeyUp(int, int shift)
{
    shift_ = shift;
    // Auto popup is turned back on only when a key is released; mouse actions turn it off.
    owner_.SetAutoPopup(true);
}

void cuiSheet::MouseDown(MouseButton button, int shift, int32_t x, int32_t y)
{
    shift_ = shift;
    mouseX_ = x, mouseY_ = y;
    mouseSelection_ = true;
    popupOpenedOnPress_ = false;
    owner_.SetAutoPopup(false);
    if (button != MouseButton::Right)
        return;
    int32_t col = 0, row = 0;
    // A right press selects the cell under the pointer unless a multi-selection exists, which it
    // would otherwise lose.
    if (!multiPresent_ && cellUnderPointer(x, y, col, row) && selectable(col, row))
        SelectCell(col, row);
    if (popupBuilt_) {
        // This flag keeps MouseUp from opening the popup a second time.
        popupOpenedOnPress_ = true;
        owner_.PopupAt(x, y);
    }
}

void cuiSheet::MouseUp(MouseButton button, int shift, int32_t x, int32_t y)
{
    shift_ = shift;
    mouseSelection_ = false;
    owner_.SetAutoPopup(false);
    // In a framed sheet, a left release acts as a double click at the release point.
    if (framed_ && button == MouseButton::Left) {
        mouseX_ = x, mouseY_ = y;
        DoubleClick();
    } else if (button == MouseButton::Right && !popupOpenedOnPress_) {
        int32_t col = 0, row = 0;
        if (cellUnderPointer(x, y, col, row) && selectable(col, row)) {
            SelectCell(col, row);
            // The popup opens only if focus really moved to that cell.
            if (grid_->Col() == col && grid_->Row() == row && popupBuilt_)
                owner_.PopupAt(x, y);
        }
    }
    popupOpenedOnPress_ = false;
}

void cuiSheet::MouseMove(int shift, int32_t x, int32_t y)
{
    shift_ = shift;
    // Only framed sheets follow the pointer. A repeated position, or an open editor, is ignored.
    if (!framed_ || (x == lastPointerX_ && y == lastPointerY_) || owner_.EditorShowing())
        return;
    lastPointerX_ = x, lastPointerY_ = y;
    int32_t col = 0, row = 0;
    if (cellUnderPointer(x, y, col, row) && selectable(col, row) && (col != grid_->Col() || row != grid_->Row()))
        SelectCell(col, row);
}

void cuiSheet::DoubleClick()
{
    int32_t col = 0, row = 0;
    // Activates only when the pointer is over the current cell, with command 256.
    if (cellUnderPointer(mouseX_, mouseY_, col, row) && col == grid_->Col() && row == grid_->Row())
        Activate(col, row, 256);
}

void cuiSheet::Movement(int directions)
{
    // Several direction bits apply in the order left, right, up, down.
    if (directions & ScrollLeft)
        MoveSelection(-1, 0);
    if (directions & ScrollRight)
        MoveSelection(1, 0);
    if (directions & ScrollUp)
        MoveSelection(0, -1);
    if (directions & ScrollDown)
        MoveSelection(0, 1);
}

void cuiSheet::Entered()
{
    if (!grid_ || cells_.empty())
        return;
    // A forced report rebuilds the popup even on the same cell.
    selectionReport(grid_->Col(), grid_->Row(), true);
    redrawMarked();
}

void cuiSheet::Left()
{
    if (!grid_ || cells_.empty())
        return;
    dropPopup();
    // Forgetting the last report makes the next report rebuild the popup.
    lastPopupName_.clear();
    lastReportCol_ = lastReportRow_ = -1;
    EvMan().Send(EvMenuRefresh);
    redrawMarked();
}

void cuiSheet::OpenEditor(int32_t col, int32_t row, const std::string& text, int32_t selectionStart,
                          int32_t selectionLength)
{
    if (!grid_ || !inGrid(col, row))
        return;
    SelectCell(col, row);
    cmcRect r = grid_->CellRect(col, row);
    int32_t width = r.right - r.left;
    int32_t height = r.bottom - r.top - 1;
    if (width < 1 || height < 1)
        return;
    const cmcCellObj& cell = CellAt(col, row);
    const cmcFont& font = fontOf(cell);
    cmcCanvas& canvas = grid_->MeasureCanvas();
    canvas.SetFont(font);
    // The editor is one text line high, measured with "A". Example: a cell 30 high (height 29)
    // with a 14-high line, centred vertically, starts 7 below the top.
    int32_t lineHeight = canvas.TextExtent("A").height;
    int32_t top = r.top;
    if (height > lineHeight) {
        if (cell.VerticalAlign() == cmcCellObj::Middle)
            top = r.top + (height - lineHeight) / 2;
        else if (cell.VerticalAlign() == cmcCellObj::Bottom)
            top = r.bottom - lineHeight - 1;
        height = lineHeight;
    }
    // The shown text is cut to kEditorMaxLength bytes.
    std::string shown = text.substr(0, size_t(kEditorMaxLength));
    owner_.ShowEditor(cmcRect{r.left, top, r.left + width, top + height}, font, shown, selectionStart, selectionLength);
    editorCol_ = col, editorRow_ = row;
}

void cuiSheet::CloseEditor(bool refocusGrid)
{
    if (owner_.EditorShowing()) {
        // editorHiding_ keeps the focus loss caused by hiding from committing the text.
        editorHiding_ = true;
        owner_.HideEditor();
        editorHiding_ = false;
        if (grid_ && inGrid(editorCol_, editorRow_))
            grid_->InvalidateCell(editorCol_, editorRow_);
    }
    if (refocusGrid && grid_ && grid_->IsShowing())
        grid_->TakeFocus();
}

void cuiSheet::CommitEditor(bool refocusGrid)
{
    if (!owner_.EditorShowing() || !inGrid(editorCol_, editorRow_))
        return;
    std::string text = owner_.EditorText();
    // Closed before the activation, so that a logic that asks for the editor again gets it.
    CloseEditor(refocusGrid);
    Activate(editorCol_, editorRow_, 0, 0, text);
}

bool cuiSheet::EditorKey(int key, int shift)
{
    clearStatus();
    switch (key) {
    case keys::kEnter:
        CommitEditor(true);
        return true;
    case keys::kUp:
    case keys::kDown:
        CommitEditor(true);
        MoveSelection(0, key == keys::kDown ? 1 : -1);
        return true;
    case keys::kPageUp:
    case keys::kPageDown:
        CommitEditor(true);
        // Page keys commit the edit and then move as KeyDown would.
        KeyDown(key, shift);
        return true;
    case keys::kEscape:
        // Escape discards the edit.
        CloseEditor(true);
        return true;
    // Returning false leaves the key to the editor.
    default:
        return false;
    }
}

void cuiSheet::EditorFocusLost()
{
    // Focus lost to anything other than the sheet's own hiding commits the edit.
    if (!editorHiding_)
        CommitEditor();
}

void cuiSheet::PopupChosen(int32_t value)
{
    // A chosen popup value is activated on the current cell with command 0.
    if (grid_ && !cells_.empty())
        Activate(grid_->Col(), grid_->Row(), 0, value);
}
