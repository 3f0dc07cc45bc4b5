/*
 * Builds a modeless dialog that holds one sheet on a cuiSheetPanel above a centred OK button, then
 * sizes the panel so every column and row of the grid shows. Show disables the owner, constructs
 * the dialog, shows it, fits and places it, and gives OK the focus. fitToGrid has to run after
 * show, because the frames round the grid only have real sizes once the layouts have run. done
 * gives the owner back its input, and the delete-on-close attribute frees the dialog together with
 * its sheet.
 */
#include "ui/cuiInformation.h"

#include "markup/cuiSheet.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kButtonGap = 10;
}

cuiInformation* cuiInformation::Show(QWidget* owner, const std::string& caption, const std::string& sheetKey,
                                     int fontPercentage)
{
    // The owner loses its input first: a window made while its owner is disabled keeps its own.
    if (owner)
        owner->setEnabled(false);
    auto* dialog = new cuiInformation(owner, caption, sheetKey, fontPercentage);
    dialog->show();
    // The frames round the grid are known once it has been laid out.
    dialog->fitToGrid();
    dialog->raise();
    dialog->activateWindow();
    if (dialog->ok_)
        dialog->ok_->setFocus();
    return dialog;
}

cuiInformation::cuiInformation(QWidget* owner, const std::string& caption, const std::string& sheetKey,
                               int fontPercentage)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      owner_(owner)
{
    // Closing deletes the dialog, so the pointer that Show returned must not be used once the
    // dialog is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(platform::toQString(caption));
    panel_ = new cuiSheetPanel(this);
    // The sheet is built on panel_, so the panel must exist first; the font percentage is set
    // before Build so that the built sheet uses it.
    sheet_ = std::make_unique<cuiSheet>(*panel_, nullptr, 0, 0, nullptr, sheetKey, nullptr);
    sheet_->SetViewFontPercentage(fontPercentage);
    sheet_->Build();

    ok_ = new QPushButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 0)), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // Accepting goes through done, which re-enables the owner.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_);
    auto* buttonRow = new QHBoxLayout;
    // Half the gap goes above the button and half below: 5 px each with a gap of 10.
    buttonRow->setContentsMargins(0, kButtonGap / 2, 0, kButtonGap / 2);
    buttonRow->addStretch();
    buttonRow->addWidget(ok_);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
}

// The sheet goes before the QDialog base deletes child widgets such as panel_, which the sheet was
// built on.
cuiInformation::~cuiInformation() { sheet_.reset(); }

// Every column and row of the grid shows: the panel gets the sum of the widths and heights
// plus whatever frames surround the grid's cells.
void cuiInformation::fitToGrid()
{
    cuiGrid* grid = panel_->Grid();
    if (!grid)
        return;
    // The scroll bars are hidden first so that they neither shrink the viewport nor count as
    // chrome in the subtraction below.
    grid->ShowScrollBars(false);
    // Lay everything out now, so that the grid's frames are known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Activates each layout from the grid up to the dialog, so that every frame and margin in
    // between has its final size.
    for (QWidget* w = grid; w && w != this; w = w->parentWidget())
        if (w->layout())
            w->layout()->activate();
    layout()->activate();
    int width = 0;
    int height = 0;
    for (int32_t c = 0; c < grid->ColCount(); ++c)
        width += grid->ColWidth(c);
    for (int32_t r = 0; r < grid->RowCount(); ++r)
        height += grid->RowHeight(r);
    // Chrome is whatever the panel holds besides the viewport. Example: panel 300x200 and viewport
    // 290x160 give chrome 10x40; with columns summing to 400 and rows to 250, the panel is fixed
    // at 410x290.
    QSize chrome = panel_->size() - grid->viewport()->size();
    panel_->setFixedSize(width + chrome.width(), height + chrome.height());
    // SetFixedSize makes the dialog take its layout's size hint, and adjustSize applies it now.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    // The dialog is centred over the owner's frame when the owner is visible, otherwise over the
    // screen's work area.
    QRect area = owner_ && owner_->isVisible() ? owner_->frameGeometry() : QRect();
    QScreen* screen = owner_ && owner_->screen() ? owner_->screen() : QGuiApplication::primaryScreen();
    QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (area.isNull())
        area = work;
    QRect frame = frameGeometry();
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // The max keeps clamp's low bound no greater than its high bound when the dialog is wider than
    // the work area. Example: work spans 0..1919 and the frame is 2000 wide, so the high bound is
    // max(0, -81) = 0 and x becomes 0, the left edge.
    topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() - frame.width())));
    topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() - frame.height())));
    move(topLeft);
}

void cuiInformation::done(int result)
{
    // Accept, reject and the close button all end here. The owner is re-enabled before the dialog
    // goes so that it can take activation back.
    if (owner_) {
        owner_->setEnabled(true);
        owner_->activateWindow();
    }
    QDialog::done(result);
}
