/*
 * Builds a menu port's items from text-store definitions and keeps a parallel list of Items, one
 * per port handle, each owning the cell parsed from its line. Build and Fill parse a nested body
 * through addItems. RefreshStates walks the list depth first, asks the cell handler to display
 * each cell, and sends only changed check, visibility, enabled state, caption and picture to the
 * port. Clicks come back through MenuItemClicked and go either to a click handler or to the
 * default dispatch of the Enter command. Event-manager events close the builder, refresh it, or
 * empty and refill an item.
 */
#include "markup/cuiMenu.h"

#include "markup/CellParser.h"
#include "markup/NestedBody.h"
#include "markup/clsSheetCellId.h"
#include "base/cmcEvMan.h"
#include "text/cmcGTex.h"

#include <cstring>

cuiMenu::cuiMenu(int32_t ownerId, cmcMenuPort& menu, cmcGTex* store, std::string name, ClickHandler click)
    : ownerId_(ownerId), menu_(menu), store_(store), name_(std::move(name)), click_(std::move(click))
{
    menu_.SetEvents(this);
    EvMan().Register(&cuiMenu::onEvent, this);
    // registered_ records whether the builder is still subscribed; an owner-closing event
    // unsubscribes early, and the destructor then skips a second Unregister.
    registered_ = true;
}

cuiMenu::~cuiMenu()
{
    *alive_ = false;
    if (registered_)
        EvMan().Unregister(&cuiMenu::onEvent, this);
    menu_.SetEvents(nullptr);
}

cmcCellHandler& cuiMenu::handler()
{
    if (handler_)
        return *handler_;
    // The builder's own cell logic is made once, on first need, and reused; a handler set later
    // takes precedence over it.
    if (!ownHandler_)
        ownHandler_ = CreateActiveCell();
    return *ownHandler_;
}

cuiMenu::Item* cuiMenu::find(int32_t handle)
{
    for (Item& item : items_)
        if (item.handle == handle)
            return &item;
    return nullptr;
}

// The const overload reuses the non-const search, which changes nothing.
const cuiMenu::Item* cuiMenu::find(int32_t handle) const { return const_cast<cuiMenu*>(this)->find(handle); }

void cuiMenu::Build()
{
    Clear(cmcMenuPort::kRoot);
    // Cached basic cells are dropped so that a rebuild reads them from the store again.
    basicCells_.clear();
    addItems(name_, cmcMenuPort::kRoot, false);
}

void cuiMenu::addItems(const std::string& definition, int32_t under, bool popupItems)
{
    cmcGTex& store = store_ ? *store_ : GTex();
    // operator[] creates an empty slot on first use. A definition without a "_BasicCell" key keeps
    // a default cell, and the parsed cell stays cached until the next Build.
    std::unique_ptr<cmcCellObj>& basic = basicCells_[definition];
    if (!basic) {
        basic = std::make_unique<cmcCellObj>();
        if (store.HasKey(definition + "_BasicCell"))
            SplitCell(store.GetText(definition + "_BasicCell", 0), *basic, nullptr, nullptr);
    }
    const cmcCellObj* parentCell = basic.get();
    // The callback returns the port's handle for the line it has just added.
    WalkNestedBody(store, definition + "_Body", under, [&](int32_t parent, std::string_view text) {
        Item item;
        item.parent = parent;
        item.popupItem = popupItems;
        item.cell = std::make_unique<cmcCellObj>();
        // Each item's cell is parsed with its definition's basic cell as its parent.
        SplitCell(text, *item.cell, nullptr, parentCell);
        item.caption = item.cell->text.value_or(std::string());
        item.imageIndex = item.cell->imageIndex;
        std::string shortcut = item.cell->logicText.value_or(std::string());
        item.handle = menu_.AddItem(parent, item.caption, shortcut, item.imageIndex,
                                    popupItems ? cmcMenuPort::ShortcutUse::ShowOnly : shortcutUse_);
        int32_t handle = item.handle;
        // The handle is copied first because item is moved into items_.
        items_.push_back(std::move(item));
        return handle;
    });
}

void cuiMenu::removeBelow(int32_t handle)
{
    std::vector<int32_t> doomed;
    for (const Item& item : items_)
        if (item.parent == handle)
            doomed.push_back(item.handle);
    // Grandchildren are removed first, by recursion on the collected handles, because the erase
    // below removes only direct children.
    for (int32_t child : doomed)
        removeBelow(child);
    std::erase_if(items_, [handle](const Item& item) { return item.parent == handle; });
}

void cuiMenu::Clear(int32_t item)
{
    // A handle not in the list is ignored; the root is always accepted.
    if (item != cmcMenuPort::kRoot && !find(item))
        return;
    menu_.RemoveChildren(item);
    removeBelow(item);
}

void cuiMenu::Fill(int32_t item, const std::string& definition, ClickHandler click)
{
    if (item == cmcMenuPort::kRoot || !find(item))
        return;
    Clear(item);
    // This replaces the handler used by every popup item, including items mirrored earlier.
    popupClick_ = std::move(click);
    addItems(definition, item, true);
    RefreshStates();
}

int32_t cuiMenu::FindItemByLogic(int32_t logic) const
{
    // The recursive lambda needs std::function. kRoot doubles as "not found", and each item's
    // subtree is searched before its next sibling.
    std::function<int32_t(int32_t)> search = [&](int32_t parent) -> int32_t {
        for (const Item& item : items_) {
            if (item.parent != parent)
                continue;
            if (item.cell && item.cell->logic == logic)
                return item.handle;
            if (int32_t found = search(item.handle); found != cmcMenuPort::kRoot)
                return found;
        }
        return cmcMenuPort::kRoot;
    };
    return search(cmcMenuPort::kRoot);
}

void cuiMenu::refresh(Item& item)
{
    if (!item.cell) {
        if (item.checked)
            menu_.SetChecked(item.handle, item.checked = false);
        return;
    }
    cmcCellObj& cell = *item.cell;
    // The flags are cleared before Display, so only what the logic sets this time counts and no
    // state from an earlier refresh carries over.
    for (int flag = 0; flag < 4; ++flag)
        cell.SetFlag(flag, false);
    clsSheetCellId id;
    id.owner = this;
    id.cell = &cell;
    handler().Dispatch(id, cmcCellHandler::Display);

    bool checked = cell.Flag(0), visible = !cell.Flag(1), enabled = !cell.Flag(2);
    // The cached state is compared and updated in the same call, so the port receives only values
    // that changed.
    if (checked != item.checked)
        menu_.SetChecked(item.handle, item.checked = checked);
    if (visible != item.visible)
        menu_.SetVisible(item.handle, item.visible = visible);
    if (enabled != item.enabled)
        menu_.SetEnabled(item.handle, item.enabled = enabled);
    if (cell.Flag(3)) {
        // When the logic wrote no display text, the cell's own text becomes the caption.
        std::string caption = !id.outputText.empty() ? id.outputText : cell.text.value_or(std::string());
        if (caption != item.caption)
            menu_.SetCaption(item.handle, item.caption = caption);
    }
    if (cell.imageIndex != item.imageIndex)
        menu_.SetImageIndex(item.handle, item.imageIndex = cell.imageIndex);
}

void cuiMenu::RefreshStates()
{
    std::function<void(int32_t)> walk = [&](int32_t parent) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].parent != parent)
                continue;
            int32_t handle = items_[i].handle;
            refresh(items_[i]);
            walk(handle);
        }
    };
    walk(cmcMenuPort::kRoot);
}

void cuiMenu::defaultClick(cmcCellObj& cell)
{
    // The command sees the current cell of the shown sheet as its caller.
    cmcCellObj current;
    clsSheetCellId caller;
    // Only the first three integers are read (category, logic, argument). A missing or shorter
    // answer leaves the command without a caller.
    if (const cmcEvAns* answer = EvMan().Ask(EvCurrentCell); answer && answer->data.size() >= 3 * sizeof(int32_t)) {
        int32_t record[3];
        std::memcpy(record, answer->data.data(), sizeof record);
        current.category = record[0];
        current.logic = record[1];
        current.argument = record[2];
        caller.cell = &current;
    }
    clsSheetCellId id;
    id.owner = this;
    id.cell = &cell;
    id.command = 13;
    if (caller.cell)
        id.caller = &caller;
    handler().Dispatch(id, cmcCellHandler::Activation);
}

void cuiMenu::MenuItemClicked(int32_t handle)
{
    Item* item = find(handle);
    if (!item || !item->cell)
        return;
    // The command may rebuild this menu: work on a copy of the cell, and stop if the builder
    // went away meanwhile.
    cmcCellObj cell;
    CopyCell(cell, *item->cell);
    std::shared_ptr<bool> alive = alive_;
    // An item filled from a popup uses the popup handler when one is set; every other item uses
    // the builder's click handler.
    ClickHandler click = item->popupItem && popupClick_ ? popupClick_ : click_;
    if (click)
        click(cell);
    else
        defaultClick(cell);
    // States are refreshed only if the builder outlived the command.
    if (*alive)
        RefreshStates();
}

std::vector<int32_t> cuiMenu::Children(int32_t handle) const
{
    std::vector<int32_t> children;
    for (const Item& item : items_)
        if (item.parent == handle)
            children.push_back(item.handle);
    return children;
}

const cmcCellObj* cuiMenu::CellOf(int32_t handle) const
{
    const Item* item = find(handle);
    return item ? item->cell.get() : nullptr;
}

std::string cuiMenu::Caption(int32_t handle) const
{
    const Item* item = find(handle);
    // An unknown handle reads as an empty caption, and as false for the flags below.
    return item ? item->caption : std::string();
}

bool cuiMenu::Checked(int32_t handle) const
{
    const Item* item = find(handle);
    return item && item->checked;
}

bool cuiMenu::Visible(int32_t handle) const
{
    const Item* item = find(handle);
    return item && item->visible;
}

bool cuiMenu::Enabled(int32_t handle) const
{
    const Item* item = find(handle);
    return item && item->enabled;
}

void cuiMenu::onEvent(void* context, const cmcEvent& event) { static_cast<cuiMenu*>(context)->handleEvent(event); }

void cuiMenu::handleEvent(const cmcEvent& event)
{
    // Events already in flight after the owner closed are ignored.
    if (!registered_)
        return;
    switch (event.id) {
    case EvOwnerClosing:
        // An owner id of 0 never matches, so such a builder is not closed by this event.
        if (ownerId_ != 0 && event.value1 == ownerId_) {
            Clear(cmcMenuPort::kRoot);
            EvMan().Unregister(&cuiMenu::onEvent, this);
            registered_ = false;
        }
        break;
    case EvRefresh:
        RefreshStates();
        break;
    case EvClearItem:
        // A value of 0 selects the Edit top item. If no item is bound to the logic, the event does
        // nothing.
        if (int32_t item = FindItemByLogic(event.value1 ? event.value1 : kEditTopLogic); item != cmcMenuPort::kRoot)
            Clear(item);
        break;
    case EvFillItem:
        if (int32_t item = FindItemByLogic(event.value1 ? event.value1 : kEditTopLogic); item != cmcMenuPort::kRoot)
            Fill(item, event.Text(), popupClick_);
        break;
    default:
        break;
    }
}
