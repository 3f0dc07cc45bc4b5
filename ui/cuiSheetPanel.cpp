/*
 * A container widget that a sheet fills through calls: an optional sunken title strip, a framed
 * cuiGrid below it, an in-cell plain-text editor placed on the grid's viewport, and a popup menu
 * built from text keys. The panels are created hidden and shown together by ShowPanels;
 * DestroyPanels tears all of them down. The event filter passes the editor's keys and loss of
 * focus to events_, and the popup passes chosen items on through PopupChosen. ChromeSize and
 * FitWholeGrid let a caller size the panel to the whole grid.
 */
#include "ui/cuiSheetPanel.h"

#include "markup/CellParser.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "platform/Colors.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "ui/FontMap.h"
#include "ui/QtMenuPort.h"
#include "ui/cuiGrid.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

cuiSheetPanel::cuiSheetPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

cuiSheetPanel::~cuiSheetPanel()
{
    // events_ is cleared first so that nothing torn down below reports back to the sheet.
    events_ = nullptr;
    DestroyPanels();
}

void cuiSheetPanel::CreateTitle(const std::string& title, const std::optional<cmcFont>& font, uint32_t colour)
{
    // Each call replaces any earlier title; titleLabel_ is a child of the panel and goes with it.
    delete titlePanel_;
    titlePanel_ = new QFrame(this);
    titlePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    titlePanel_->setLineWidth(2);
    auto* inner = new QVBoxLayout(titlePanel_);
    inner->setContentsMargins(0, 0, 0, 0);
    titleLabel_ = new QLabel(titlePanel_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel_->setText(platform::toQString(title));
    QFont qfont = font ? ui::toQFont(*font) : this->font();
    titleLabel_->setFont(qfont);
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::Window, platform::toQColor(colour));
    palette.setColor(QPalette::WindowText, platform::toQColor(font ? font->color : 0x80000008));
    titleLabel_->setPalette(palette);
    titleLabel_->setAutoFillBackground(true);
    inner->addWidget(titleLabel_);
    // The height is the font's line height plus both frame edges plus 8 px of padding. Example: a
    // line height of 16 and a frame width of 2 give 16 + 4 + 8 = 28.
    titlePanel_->setFixedHeight(QFontMetrics(qfont).height() + 2 * titlePanel_->frameWidth() + 8);
    // Index 0 keeps the title above the grid whichever of the two is created first.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, titlePanel_);
    titlePanel_->hide();
}

cmcGridPort& cuiSheetPanel::CreateGrid(Frame frame)
{
    delete gridPanel_;
    gridPanel_ = new QFrame(this);
    auto* inner = new QVBoxLayout(gridPanel_);
    // A raised frame is 1 px with a 2 px inner margin; a sunken frame is 2 px with no margin.
    if (frame == Frame::Raised) {
        gridPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        gridPanel_->setLineWidth(1);
        inner->setContentsMargins(2, 2, 2, 2);
    } else {
        gridPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        gridPanel_->setLineWidth(2);
        inner->setContentsMargins(0, 0, 0, 0);
    }
    grid_ = new cuiGrid(gridPanel_);
    inner->addWidget(grid_);
    // A context menu asked for from the keyboard opens the popup only when autoPopup_ is set.
    grid_->SetContextMenuHandler([this](QPoint p) {
        if (autoPopup_)
            PopupAt(p.x(), p.y());
    });
    layout()->addWidget(gridPanel_);
    gridPanel_->hide();
    return *grid_;
}

QSize cuiSheetPanel::ChromeSize() const
{
    QSize chrome(0, 0);
    if (gridPanel_) {
        const QMargins margins = gridPanel_->layout()->contentsMargins();
        const int frame = gridPanel_->frameWidth();
        // Both edges of the frame plus the margins, for example 2*1 + 2 + 2 = 6 each way for a
        // raised grid and 2*2 = 4 for a sunken one.
        chrome += QSize(2 * frame + margins.left() + margins.right(), 2 * frame + margins.top() + margins.bottom());
    }
    // The title adds only height, because it sits above the grid.
    if (titlePanel_)
        chrome.rheight() += titlePanel_->height();
    return chrome;
}

void cuiSheetPanel::FitWholeGrid(QSize limit)
{
    if (!grid_)
        return;
    QSize whole = ChromeSize();
    for (int32_t c = 0; c < grid_->ColCount(); ++c)
        whole.rwidth() += grid_->ColWidth(c);
    for (int32_t r = 0; r < grid_->RowCount(); ++r)
        whole.rheight() += grid_->RowHeight(r);
    // The whole size, chrome included, must fit the limit in both directions, or the scroll bars
    // are shown.
    const bool fits = whole.width() <= limit.width() && whole.height() <= limit.height();
    grid_->ShowScrollBars(!fits);
    if (!fits) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // A scroll bar's width is added on both axes and the result is capped at the limit.
        // Example: 500x300 against a 400x400 limit with 16 px bars becomes 516x316, capped to
        // 400x316.
        whole = (whole + QSize(bar, bar)).boundedTo(limit);
    }
    // Only the minimum is set, so the panel may still grow beyond it.
    setMinimumSize(whole);
}

void cuiSheetPanel::SetGridFont(const cmcFont& font)
{
    if (gridPanel_)
        gridPanel_->setFont(ui::toQFont(font));
}

void cuiSheetPanel::DestroyPanels()
{
    if (editor_) {
        // The flag keeps the focus loss caused by deleting the editor from reaching
        // EditorFocusLost.
        editorHiding_ = true;
        editor_->removeEventFilter(this);
        delete editor_;
        editor_ = nullptr;
        editorHiding_ = false;
    }
    popupBuilder_.reset();
    delete popup_;
    popup_ = nullptr;
    delete titlePanel_;
    titlePanel_ = nullptr;
    titleLabel_ = nullptr;
    // The grid's events are detached before the grid is deleted along with its frame, its parent.
    if (grid_)
        grid_->SetEvents(nullptr);
    delete gridPanel_;
    gridPanel_ = nullptr;
    grid_ = nullptr;
}

void cuiSheetPanel::ShowPanels()
{
    if (titlePanel_)
        titlePanel_->show();
    if (gridPanel_)
        gridPanel_->show();
}

void cuiSheetPanel::HideOwner()
{
    hide();
    if (ownerHidden_)
        ownerHidden_();
}

void cuiSheetPanel::ShowEditor(const cmcRect& rect, const cmcFont& font, const std::string& text,
                               int32_t selectionStart, int32_t selectionLength)
{
    if (!grid_)
        return;
    if (!editor_) {
        // The editor is created once, lazily, as a child of the viewport, so the rect it is given
        // is in viewport coordinates.
        editor_ = new QPlainTextEdit(grid_->viewport());
        editor_->hide();
        editor_->setFrameShape(QFrame::NoFrame);
        editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor_->setWordWrapMode(QTextOption::NoWrap);
        editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor_->document()->setDocumentMargin(0);
        editor_->setTabChangesFocus(true);
        connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
            QString t = editor_->toPlainText();
            // Longer text is cut to kEditorMaxLength and the cursor is kept inside it; the
            // setPlainText call fires textChanged again, but by then the text is short enough.
            if (t.size() > cuiSheet::kEditorMaxLength) {
                QTextCursor cursor = editor_->textCursor();
                editor_->setPlainText(t.left(cuiSheet::kEditorMaxLength));
                cursor.setPosition(std::min<int>(cursor.position(), cuiSheet::kEditorMaxLength));
                editor_->setTextCursor(cursor);
            }
        });
        editor_->installEventFilter(this);
    }
    editor_->setFont(ui::toQFont(font));
    editor_->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    editor_->setPlainText(platform::toQString(text));
    QTextCursor cursor = editor_->textCursor();
    int length = int(editor_->toPlainText().size());
    // The selection is clamped to the text. Example: length 5, start 3 and selection length 10
    // give an anchor at 3 and a position at 5.
    int start = std::clamp(int(selectionStart), 0, length);
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + int(selectionLength), 0, length), QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void cuiSheetPanel::HideEditor()
{
    if (!editor_)
        return;
    // The flag stops the focus loss caused by this hide from reaching EditorFocusLost.
    editorHiding_ = true;
    editor_->hide();
    editorHiding_ = false;
}

bool cuiSheetPanel::EditorShowing() const { return editor_ && editor_->isVisible(); }

std::string cuiSheetPanel::EditorText() const
{
    return editor_ ? platform::fromQString(editor_->toPlainText()) : std::string();
}

bool cuiSheetPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && events_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A key the sheet handles is consumed; any other key goes on to the editor.
            if (events_->EditorKey(ui::keyCodeOf(key->key()), ui::shiftStateOf(key->modifiers())))
                return true;
        } else if (event->type() == QEvent::FocusOut && !editorHiding_) {
            // Focus lost to a popup, or lost while the editor is already hidden, does not count as
            // leaving the editor.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && editor_->isVisible())
                events_->EditorFocusLost();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void cuiSheetPanel::SetPopupMenu(const std::string& name)
{
    popupBuilder_.reset();
    // The menu may be the one whose item is being chosen right now.
    if (popup_)
        popup_->deleteLater();
    popup_ = nullptr;
    // No menu is made for an empty name, when there is no grid, or when the text has no "_Body"
    // key for the name.
    if (name.empty() || !grid_ || !GTex().HasKey(name + "_Body"))
        return;
    popup_ = new QMenu(grid_);
    auto* port = new QtMenuPort(popup_);
    // The chosen item's logic is passed to the sheet, if one is still attached.
    popupBuilder_ = std::make_unique<cuiMenu>(0, *port, nullptr, name, [this](const cmcCellObj& item) {
        if (events_)
            events_->PopupChosen(item.logic);
    });
    // Shortcuts are only shown in the menu's items.
    popupBuilder_->SetShortcutUse(cmcMenuPort::ShortcutUse::ShowOnly);
    popupBuilder_->Build();
    popupBuilder_->RefreshStates();
}

void cuiSheetPanel::PopupAt(int32_t x, int32_t y)
{
    // The point comes in viewport coordinates and is mapped to the screen.
    if (popup_ && grid_)
        popup_->popup(grid_->viewport()->mapToGlobal(QPoint(x, y)));
}
