/*
 * Builds a toolbar on a port from the indexed lines of a text store, and keeps each button's look
 * in step with cell logic. Build turns each line into a cell that starts from the basic cell,
 * inserts a button or separator for it, and records it in buttons_, whose index order matches the
 * line order. RefreshStates sends each cell through the handler's Display step and passes only the
 * values that changed on to the port. A click works on a copy of the button's cell and refreshes
 * afterwards only if the toolbar still exists, which the shared alive_ flag tracks.
 */
#include "markup/cuiToolBar.h"

#include "markup/CellParser.h"
#include "markup/clsSheetCellId.h"
#include "base/cmcEvMan.h"
#include "text/cmcGTex.h"

cuiToolBar::cuiToolBar(int32_t ownerId, cmcToolBarPort& toolBar, cmcGTex* store, std::string name)
    : ownerId_(ownerId), toolBar_(toolBar), store_(store), name_(std::move(name))
{
    toolBar_.SetEvents(this);
    EvMan().Register(&cuiToolBar::onEvent, this);
}

// Clearing the shared flag tells a click that is still running, which holds its own reference,
// that this object is gone and must not be refreshed.
cuiToolBar::~cuiToolBar()
{
    *alive_ = false;
    EvMan().Unregister(&cuiToolBar::onEvent, this);
    toolBar_.SetEvents(nullptr);
}

cmcCellHandler& cuiToolBar::handler()
{
    if (handler_)
        return *handler_;
    // The own handler is created on first use, and only when SetHandler has given none.
    if (!ownHandler_)
        ownHandler_ = CreateActiveCell();
    return *ownHandler_;
}

void cuiToolBar::Build(ClickHandler click)
{
    // With a null store, the global text store is used.
    cmcGTex& store = store_ ? *store_ : GTex();
    click_ = std::move(click);
    toolBar_.Clear();
    buttons_.clear();

    std::vector<std::string> lines;
    // Reading stops at the first line that begins with '#'. Earlier lines, empty ones included,
    // each become an entry.
    for (int i = 0;; ++i) {
        std::string line = store.GetText(name_ + "_Body", i);
        if (!line.empty() && line[0] == '#')
            break;
        lines.push_back(std::move(line));
    }
    basicCell_ = std::make_unique<cmcCellObj>();
    SplitCell(store.GetText(name_ + "_BasicCell", 0), *basicCell_, nullptr, nullptr);

    // Each new button goes in front of the others, so the last line is made first.
    buttons_.resize(lines.size());
    // Counts down without unsigned wraparound: with 3 lines, i takes the values 2, 1, 0.
    for (size_t i = lines.size(); i-- > 0;) {
        Button& button = buttons_[i];
        auto cell = std::make_unique<cmcCellObj>();
        SplitCell(lines[i], *cell, nullptr, basicCell_.get());
        std::string text = cell->text.value_or(std::string());
        // A "/" turns automatic wrapping off for the whole bar and gets a 1-pixel separator that
        // wraps. A "-" gets an 8-pixel separator.
        if (text == "-" || text == "/") {
            bool wrap = text == "/";
            if (wrap)
                toolBar_.SetAutoWrap(false);
            button.separator = true;
            button.handle = toolBar_.InsertSeparator(wrap ? kWrapWidth : kSeparatorWidth, wrap);
            continue;
        }
        button.hint = text;
        button.imageIndex = cell->imageIndex;
        button.cell = std::move(cell);
        button.handle = toolBar_.InsertButton(button.imageIndex, button.hint);
    }
}

void cuiToolBar::RefreshStates()
{
    for (Button& button : buttons_) {
        if (button.separator)
            continue;
        if (!button.cell) {
            if (button.pressed)
                toolBar_.SetPressed(button.handle, button.pressed = false);
            if (button.checkStyle)
                toolBar_.SetCheckStyle(button.handle, button.checkStyle = false);
            continue;
        }
        cmcCellObj& cell = *button.cell;
        // The four user flags are cleared before Display, so a handler that sets none of them
        // leaves the button unchecked and enabled.
        for (int flag = 0; flag < 4; ++flag)
            cell.SetFlag(flag, false);
        clsSheetCellId id;
        id.owner = this;
        id.cell = &cell;
        handler().Dispatch(id, cmcCellHandler::Display);
        bool checked = cell.Flag(0), enabled = !cell.Flag(2);
        // The port is only called for values that differ from the cached ones, and each call also
        // updates the cache.
        if (checked != button.checkStyle)
            toolBar_.SetCheckStyle(button.handle, button.checkStyle = checked);
        if (checked != button.pressed)
            toolBar_.SetPressed(button.handle, button.pressed = checked);
        if (enabled != button.enabled)
            toolBar_.SetEnabled(button.handle, button.enabled = enabled);
        if (cell.imageIndex != button.imageIndex)
            toolBar_.SetImageIndex(button.handle, button.imageIndex = cell.imageIndex);
    }
}

void cuiToolBar::ToolButtonClicked(int32_t handle)
{
    for (Button& button : buttons_) {
        if (button.handle != handle || !button.cell)
            continue;
        // Dispatch receives a copy, so the button's stored cell keeps its values whatever the
        // logic writes into it.
        cmcCellObj cell;
        CopyCell(cell, *button.cell);
        // The click may destroy this toolbar. The local reference keeps the flag readable
        // afterwards, and the refresh runs only if it is still true.
        std::shared_ptr<bool> alive = alive_;
        // The handler is copied out first, so a Build called from inside it cannot destroy the
        // function while it runs.
        if (ClickHandler click = click_) {
            click(cell);
        } else {
            clsSheetCellId id;
            id.owner = this;
            id.cell = &cell;
            id.command = 13;
            handler().Dispatch(id, cmcCellHandler::Activation);
        }
        if (*alive)
            RefreshStates();
        return;
    }
}

// context is the toolbar passed in at registration.
void cuiToolBar::onEvent(void* context, const cmcEvent& event)
{
    if (event.id == EvRefresh)
        static_cast<cuiToolBar*>(context)->RefreshStates();
}
