/*
 * Runs the selection window, a frameless popup showing a framed sheet of options for the edited
 * cell. It sizes and places itself beside that cell within the screen's work area, then selects
 * the current option. The sheet works on edited_.id, the window's own copy of the edited cell, and
 * that copy's redraw callback is replaced by a broadcast redraw event. Four things close the
 * window, which then deletes itself: Escape in the grid, the panel reporting its owner hidden,
 * event 21, and the edited cell's owner closing.
 */
#include "ui/cuiFlector.h"

#include "base/cmcEvMan.h"
#include "markup/cuiSheet.h"
#include "ui/FlectorPlacement.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr uint8_t kEvRedraw = 13;
constexpr uint8_t kEvCommitEdit = 21;

// Tries the screen under the point, then the fallback widget's screen, then the primary screen,
// and finally uses 800 by 600 at the origin. The right and bottom of the result lie just past the
// area.
cmcRect workAreaAt(QPoint point, const QWidget* fallback)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen && fallback)
        screen = fallback->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    return cmcRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}
} // namespace

cuiFlector::cuiFlector(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage,
                       const cmcImageList* markImages)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), edited_(*request.edited)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The edited sheet may change while the window is open; every sheet redraws on event 13.
    edited_.id.redraw = [](const clsSheetCellId&, int32_t) { EvMan().Send(kEvRedraw); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new cuiSheetPanel(this);
    layout->addWidget(panel_);
    // The popup closes when the panel reports that its owner is hidden.
    panel_->SetOwnerHidden([this] { close(); });
    sheet_ = std::make_unique<cuiSheet>(*panel_, &edited_.id, request.optionLogic, request.value, nullptr,
                                        request.sheetKey, markImages);
    sheet_->SetFramed(true);
    sheet_->SetViewFontPercentage(fontPercentage);
    sheet_->Build();
    // Filtering the grid's key events lets Escape close the popup before the grid sees the key.
    panel_->Grid()->installEventFilter(this);

    // Placement needs the built grid's column and row sizes, so it must come after Build.
    placeBeside(*request.edited);
    EvMan().Register(&cuiFlector::onEvent, this);
    show();
    // With PopupFocusReason the grid does not report Entered for this focus change.
    panel_->Grid()->setFocus(Qt::PopupFocusReason);

    // From the top-left corner, with the current option selected again.
    cuiGrid& grid = *panel_->Grid();
    // Scrolls to the first non-fixed column and row, then selects the saved current cell again so
    // it is shown from there.
    int32_t col = grid.Col(), row = grid.Row();
    grid.SetLeftCol(grid.FixedCols());
    grid.SetTopRow(grid.FixedRows());
    sheet_->SelectCell(col, row);
}

cuiFlector::~cuiFlector()
{
    EvMan().Unregister(&cuiFlector::onEvent, this);
    sheet_.reset();
}

void cuiFlector::placeBeside(const clsSheetCellId& edited)
{
    cuiGrid& grid = *panel_->Grid();
    int32_t gridWidth = 0, gridHeight = 0;
    // Sums every column and row, fixed ones included, to get the grid's full size in pixels.
    for (int32_t c = 0; c < grid.ColCount(); ++c)
        gridWidth += grid.ColWidth(c);
    for (int32_t r = 0; r < grid.RowCount(); ++r)
        gridHeight += grid.RowHeight(r);

    const QSize chrome = panel_->ChromeSize();

    QPoint cellCorner(0, 0);
    int32_t cellHeight = 0;
    // When the owner is a cuiGrid, the edited cell's corner is mapped to screen coordinates.
    // Otherwise the anchor is the parent's top-left with zero cell height, or (0, 0) when there is
    // no parent.
    auto* port = static_cast<cmcGridPort*>(edited.owner);
    if (auto* editedGrid = dynamic_cast<cuiGrid*>(port)) {
        cellCorner = editedGrid->viewport()->mapToGlobal(QPoint(edited.cellRect.left, edited.cellRect.top));
        cellHeight = edited.cellRect.Height();
    } else if (parentWidget()) {
        cellCorner = parentWidget()->mapToGlobal(QPoint(0, 0));
    }
    const cmcRect workArea = workAreaAt(cellCorner, parentWidget());
    // SizeFor picks the size within the work area and decides whether scroll bars are needed;
    // Place then positions a box of that size relative to the cell's corner and height.
    const flector::Size size = flector::SizeFor(gridWidth, gridHeight, chrome.width(), chrome.height(),
                                                style()->pixelMetric(QStyle::PM_ScrollBarExtent), workArea);
    grid.ShowScrollBars(size.scrollBars);
    const cmcRect placed = flector::Place(cellCorner.x(), cellCorner.y(), cellHeight, size.width, size.height, workArea);
    setGeometry(placed.left, placed.top, placed.Width(), placed.Height());
}

bool cuiFlector::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is consumed here; all other events pass on unchanged.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cuiFlector::onEvent(void* context, const cmcEvent& event)
{
    auto* self = static_cast<cuiFlector*>(context);
    // Closes without a commit of its own; the window is deleted once it closes.
    if (self->edited_.OwnerClosing(event) || event.id == kEvCommitEdit)
        self->close();
}
