/*
 * Runs the bits dialog, a modal dialog whose sheet is built at run time from generated lines, with
 * one cell for each bit from firstBit_ to lastBit_. The sheet calls Dispatch for every cell, both
 * to get its text and to deliver keys to it. Keys toggle bits in value_, and a bit cell shows its
 * label when set and "_" when clear. Finish sends value_ as decimal text to the edited cell only
 * once; the event manager callback can reject or finish the dialog while it is open.
 */
#include "ui/cuiFBitsR.h"

#include "base/cmcEvMan.h"
#include "cells/BitsDialogSheet.h"
#include "markup/cuiSheet.h"
#include "platform/TextCodec.h"
#include "ui/EditorWindows.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr uint8_t kEvCommitEdit = 21;
constexpr int32_t kBitCell = 112; // CL_FBits
constexpr int32_t kEnter = 13;
constexpr int32_t kBackspace = 8;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
// Set above any byte value, so it cannot collide with a typed character.
constexpr int32_t kDoubleClick = 256;
const char* const kSheetKey = "GI_Sheet_FBits";
} // namespace

cuiFBitsR::cuiFBitsR(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage)
    : QDialog(owner), edited_(*request.edited), value_(request.bits), firstBit_(request.firstBit),
      lastBit_(request.lastBit), labelStyle_(request.labelStyle)
{
    // Both lines arrange deletion, so no pointer to the dialog may be kept after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setModal(true);
    setWindowTitle(platform::toQString(GText("GI_Sys_AppTitle", 0)));

    lines_ = BitsDialogSheetLines(kSheetKey, firstBit_, lastBit_, labelStyle_);
    // linePointers_ points into the strings held by lines_, so lines_ must not change while store_
    // uses the overlay.
    for (const std::string& line : lines_)
        linePointers_.push_back(line.c_str());
    store_.AttachOverlay(Overlay{linePointers_.data(), linePointers_.size()});

    auto* layout = new QVBoxLayout(this);
    panel_ = new cuiSheetPanel(this);
    layout->addWidget(panel_, 1);
    sheet_ = std::make_unique<cuiSheet>(*panel_, nullptr, 0, 0, &store_, kSheetKey, nullptr);
    sheet_->SetHandler(this);
    sheet_->SetViewFontPercentage(fontPercentage);
    sheet_->Build();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // The grid is fitted within three quarters of the screen's available area, or within 800 by
    // 600 when no screen is known.
    panel_->FitWholeGrid(screen ? screen->availableGeometry().size() * 3 / 4 : QSize(800, 600));

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 0)), QDialogButtonBox::AcceptRole);
    buttons->addButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 1)), QDialogButtonBox::RejectRole);
    // With auto-default off, Enter pressed in the grid is not taken by the OK button.
    ok_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Finish(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    EvMan().Register(&cuiFBitsR::onEvent, this);
    show();
    panel_->Grid()->setFocus(Qt::OtherFocusReason);
}

cuiFBitsR::~cuiFBitsR()
{
    EvMan().Unregister(&cuiFBitsR::onEvent, this);
    // Releases the sheet while store_ and the panel it uses still exist.
    sheet_.reset();
}

void cuiFBitsR::Finish()
{
    // Guards against a second commit, for example Enter in the grid followed by event 21 before
    // the dialog is deleted.
    if (finished_)
        return;
    finished_ = true;
    ui::CommitEditorAnswer(edited_.cell, edited_.id, std::to_string(value_));
    accept();
}

void cuiFBitsR::toggle(int bit)
{
    // Bits count from 1, and bit n is 1u << (n - 1), so toggling bit 3 turns 0 into 4. Bits
    // outside the dialog's range or outside 1 to 32 are ignored, which also keeps the shift within
    // 0 to 31.
    if (bit < firstBit_ || bit > lastBit_ || bit < 1 || bit > 32)
        return;
    value_ ^= 1u << (bit - 1);
    panel_->Grid()->InvalidateAll();
}

int cuiFBitsR::Dispatch(clsSheetCellId& id, int mode)
{
    if (!id.cell)
        return Nothing;
    const cmcCellObj& cell = *id.cell;
    if (cell.logic != kBitCell) {
        // Cells of any other logic show their stored text and take no keys.
        id.outputText = cell.text.value_or(std::string());
        return Nothing;
    }
    const int bit = cell.argument;
    const bool set = bit >= 1 && bit <= 32 && (value_ >> (bit - 1) & 1u) != 0;
    // The text is set before the mode check, so both display calls and key calls leave the cell
    // showing the current bit.
    id.outputText = set ? BitLabel(bit, labelStyle_) : std::string("_");
    if (mode == Display)
        return Nothing;
    const int32_t key = id.command;
    if (key == kSpace || key == kDoubleClick) {
        toggle(bit);
    } else if (key == kEnter) {
        Finish();
    } else if (key == kEscape) {
        reject();
    } else if (key == kBackspace) {
        // Inverts every bit in the range: with range 1 to 4, value 0b0101 becomes 0b1010.
        for (int b = firstBit_; b <= lastBit_; ++b)
            toggle(b);
    } else if (key > kSpace && key <= 126) {
        // A bit's own label toggles it.
        std::string typed(1, char(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key));
        // Lowercase letters are uppercased first, so typing "a" toggles each bit whose label is
        // "A".
        for (int b = firstBit_; b <= lastBit_; ++b)
            if (BitLabel(b, labelStyle_) == typed)
                toggle(b);
    }
    // Any key that reaches a bit cell counts as consumed, even one that changes nothing.
    return Consumed;
}

void cuiFBitsR::onEvent(void* context, const cmcEvent& event)
{
    // A rejection when the edited cell's owner closes takes precedence over a commit on event 21.
    auto* self = static_cast<cuiFBitsR*>(context);
    if (self->edited_.OwnerClosing(event))
        self->reject();
    else if (event.id == kEvCommitEdit)
        self->Finish();
}
