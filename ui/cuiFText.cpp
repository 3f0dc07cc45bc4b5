/*
 * Runs the Character Editor, a modal dialog with three parts: a line edit holding the name text, a
 * framed preview above it that paints that text as the receiver draws it, and a character table
 * sheet below. Each table cell of logic Flex0 stands for one character code; it is drawn with
 * PaintName and inserted into the edit on Space, a double-click or typing. A validator refuses any
 * edit whose name length would exceed the field. Finish commits the edit's text once, and the
 * event manager callback rejects when the edited cell's owner closes and finishes on event 21.
 */
#include "ui/cuiFText.h"

#include "base/cmcEvMan.h"
#include "cells/BandIndex.h"
#include "cells/LogicIds.h"
#include "cells/NamePainter.h"
#include "cells/ValueEditors.h"
#include "markup/cuiSheet.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "ui/EditorWindows.h"
#include "ui/QtCanvas.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr uint8_t kEvCommitEdit = 21;
constexpr int32_t kEnter = 13;
constexpr int32_t kBackspace = 8;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kDoubleClick = 256;
constexpr uint32_t kBlack = 0x00000000;

// Refuses an edit that would make the name longer than its field.
class NameLengthValidator final : public QValidator {
public:
    NameLengthValidator(size_t length, QObject* parent) : QValidator(parent), length_(length) {}
    State validate(QString& input, int&) const override
    {
        // Returns Invalid rather than Intermediate, so the line edit drops a keystroke or paste
        // that would overflow and keeps the old text.
        return NameTextLength(platform::fromQString(input)) <= length_ ? Acceptable : Invalid;
    }

private:
    size_t length_;
};

} // namespace

// The edit line as the receiver will show it, framed.
class cuiFText::Preview final : public QFrame {
public:
    Preview(const QLineEdit& edit, int32_t fieldLength, int32_t destination, QWidget* parent)
        : QFrame(parent), edit_(edit), fieldLength_(fieldLength), destination_(destination)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // Room for a 24-pixel line inside the frame. The minimum width allows 24 / 8 * 6 = 18
        // pixels for each of fieldLength + 1 characters, so a 16-long field needs 306 pixels plus
        // the frame.
        setFixedHeight(2 * frameWidth() + 24);
        setMinimumWidth(2 * frameWidth() + 24 / 8 * 6 * (fieldLength + 1));
        // Qt fills the background white before paintEvent runs, so the preview does not follow the
        // dialog's palette.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        std::string text = platform::fromQString(edit_.text());
        // Decodes at least fieldLength_ codes: a 5-long name in a 10-long field gives 10 codes,
        // while a name longer than the field gives one code per character of its length.
        size_t length = std::max<size_t>(NameTextLength(text), size_t(fieldLength_));
        std::string codes = DecodeNameText(text, length);
        QPainter painter(this);
        QtCanvas canvas(&painter, nullptr, palette());
        // Leaves a 2-pixel margin on the left, inside the frame.
        QRect inner = contentsRect().adjusted(2, 0, 0, 0);
        PaintName(canvas, reinterpret_cast<const uint8_t*>(codes.data()), codes.size(), size_t(fieldLength_),
                  destination_, cmcRect{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1}, kBlack);
    }

private:
    // The line edit and this frame are both children of the dialog, so the reference stays valid
    // for the frame's whole life.
    const QLineEdit& edit_;
    int32_t fieldLength_;
    int32_t destination_;
};

cuiFText::cuiFText(QWidget* owner, const cmcEditorWindowRequest& request, int32_t fontPercentage)
    : QDialog(owner), edited_(*request.edited), fieldLength_(request.fieldLength), destination_(request.destination)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setModal(true);
    setWindowTitle(platform::toQString(GText("GI_AppInd_CharacterEditorCaption", 0)));

    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(this);
    // A negative field length becomes 0. The validator is parented to the edit, so it is deleted
    // with the edit.
    edit_->setValidator(new NameLengthValidator(size_t(std::max(fieldLength_, 0)), edit_));
    edit_->setText(platform::toQString(request.text));
    auto* preview = new Preview(*edit_, fieldLength_, destination_, this);
    layout->addWidget(preview);
    layout->addWidget(edit_);
    // Every text change repaints the preview.
    connect(edit_, &QLineEdit::textChanged, preview, [preview] { preview->update(); });
    // Enter in the edit box finishes, just as OK does.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Finish(); });

    panel_ = new cuiSheetPanel(this);
    layout->addWidget(panel_, 1);
    // The table sheet is read by request.sheetKey with no overlay store, and this object answers
    // for its cells.
    table_ = std::make_unique<cuiSheet>(*panel_, nullptr, 0, 0, nullptr, request.sheetKey, nullptr);
    table_->SetHandler(this);
    // The table is sized for its "%XX" texts; drawn as glyphs its cells can be smaller.
    table_->SetViewFontPercentage(std::max(fontPercentage * 3 / 5, 40));
    table_->Build();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    panel_->FitWholeGrid(screen ? screen->availableGeometry().size() * 3 / 4 : QSize(800, 600));

    const std::string okText = GText("GI_AppInd_Button_OkCancel", 0);
    const std::string cancelText = GText("GI_AppInd_Button_OkCancel", 1);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(platform::toQString(okText), QDialogButtonBox::AcceptRole);
    buttons->addButton(platform::toQString(cancelText), QDialogButtonBox::RejectRole);
    ok_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Finish(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    EvMan().Register(&cuiFText::onEvent, this);
    show();
    // Focus starts in the edit box with the cursor after the last character; end(false) moves the
    // cursor without selecting.
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->end(false);
}

cuiFText::~cuiFText()
{
    EvMan().Unregister(&cuiFText::onEvent, this);
    // Releases the table sheet while the panel it draws into still exists.
    table_.reset();
}

void cuiFText::Finish()
{
    // Prevents a second commit, for example Enter followed by event 21 before the dialog is
    // deleted.
    if (finished_)
        return;
    finished_ = true;
    ui::CommitEditorAnswer(edited_.cell, edited_.id, platform::fromQString(edit_->text()));
    accept();
}

void cuiFText::insertCode(uint8_t code)
{
    // Converts one code into the edit box's written form. An empty result inserts nothing, and
    // QLineEdit::insert still validates, so a character that would overflow the field is dropped.
    std::string piece = EncodeNameText(std::string(1, char(code)));
    if (!piece.empty())
        edit_->insert(platform::toQString(piece));
}

int cuiFText::Dispatch(clsSheetCellId& id, int mode)
{
    if (!id.cell)
        return Nothing;
    cmcCellObj& cell = *id.cell;
    if (cell.logic != logic::Flex0) {
        id.outputText = cell.text.value_or(std::string());
        return Nothing;
    }
    // Only the low byte of the cell's argument is used as the code.
    const uint8_t code = uint8_t(cell.argument);
    if (mode == Display) {
        // Each character as the receiver draws it.
        if (id.canvas) {
            cmcRect area = id.cellRect;
            // Moves the left edge by half the spare width, taking a glyph as 6/8 of the cell
            // height wide. In a 40 by 24 cell the glyph is 18 wide, so the left edge moves by 11.
            area.left += (area.Width() - area.Height() * 6 / 8) / 2;
            PaintName(*id.canvas, &code, 1, 1, destination_, area, id.textColour);
        }
        return Nothing;
    }
    const int32_t key = id.command;
    // Japanese destinations also take typed bytes 161 to 223 as characters.
    const bool japanese = IsJapaneseDestination(destination_);
    if (key == kSpace || key == kDoubleClick) {
        insertCode(code);
        // A double-click also sends focus back to the edit box, so typing can go on there.
        if (key == kDoubleClick)
            edit_->setFocus(Qt::OtherFocusReason);
    } else if (key == kEnter) {
        Finish();
    } else if (key == kBackspace || key == kEscape) {
        edit_->setFocus(Qt::OtherFocusReason);
    } else if ((key > kSpace && key <= 126) || (japanese && key >= 161 && key <= 223)) {
        insertCode(uint8_t(key));
    }
    // Any key that reaches a character cell counts as consumed, even one that does nothing.
    return Consumed;
}

void cuiFText::onEvent(void* context, const cmcEvent& event)
{
    auto* self = static_cast<cuiFText*>(context);
    if (self->edited_.OwnerClosing(event))
        self->reject();
    else if (event.id == kEvCommitEdit)
        self->Finish();
}
