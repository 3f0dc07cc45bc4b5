#pragma once

#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcMenuPort.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cmcGTex;
struct cmcEvent;

// A menu built from a definition name: "<name>_BasicCell" and the nested "<name>_Body", one
// item per line, "-" a separator. Each item keeps its cell, which the builder owns; the menu
// itself belongs to the port. Choosing an item hands its cell to the click handler, or by
// default to the cell logic as the Enter command (13) together with the current cell of the
// shown sheet (asked with event 12); then every item's state is refreshed from the cell logic
// through the cell's user flags: Flag0 checked, Flag1 hidden, Flag2 disabled, Flag3 caption
// replaced by the display text the logic wrote.
//
// Events: 1 with the owner id closes the builder; 9 refreshes the states; 10 with a logic
// number empties the item bound to it; 11 with a logic number (0: CL_Menu_Edit_Top) and a
// definition name fills that item from the definition, its items going to the popup handler,
// so that an Edit menu mirrors the popup menu of the current cell.
class cuiMenu : public cmcMenuEvents {
public:
    using ClickHandler = std::function<void(const cmcCellObj& cell)>;

    static constexpr uint8_t EvOwnerClosing = 1;
    static constexpr uint8_t EvRefresh = 9;
    static constexpr uint8_t EvClearItem = 10;
    static constexpr uint8_t EvFillItem = 11;
    static constexpr uint8_t EvCurrentCell = 12;
    static constexpr int32_t kEditTopLogic = 15; // CL_Menu_Edit_Top

    // store null: the global text store; click empty: the default click.
    cuiMenu(int32_t ownerId, cmcMenuPort& menu, cmcGTex* store, std::string name, ClickHandler click = {});
    ~cuiMenu() override;
    cuiMenu(const cuiMenu&) = delete;
    cuiMenu& operator=(const cuiMenu&) = delete;

    // The cell logic for states and the default click (not owned); null: a cell logic of the
    // builder's own, made on first use.
    void SetHandler(cmcCellHandler* handler) { handler_ = handler; }
    // Where items filled from a popup definition (event 11) send their clicks.
    void SetPopupHandler(ClickHandler click) { popupClick_ = std::move(click); }
    // ShowOnly for a sheet's popup menu, whose keys the sheet handles itself. Items mirrored
    // from a popup are always ShowOnly.
    void SetShortcutUse(cmcMenuPort::ShortcutUse use) { shortcutUse_ = use; }

    void Build();
    // Deletes the items below item (cmcMenuPort::kRoot: all of them).
    void Clear(int32_t item);
    // Fills item with the items of a popup definition, whose clicks go to click.
    void Fill(int32_t item, const std::string& definition, ClickHandler click);
    // The first item, depth first, bound to logic; cmcMenuPort::kRoot when none is.
    [[nodiscard]] int32_t FindItemByLogic(int32_t logic) const;
    void RefreshStates();

    // Read-only views, for the main window and tests.
    [[nodiscard]] std::vector<int32_t> Children(int32_t item) const;
    [[nodiscard]] const cmcCellObj* CellOf(int32_t item) const;
    [[nodiscard]] std::string Caption(int32_t item) const;
    [[nodiscard]] bool Checked(int32_t item) const;
    [[nodiscard]] bool Visible(int32_t item) const;
    [[nodiscard]] bool Enabled(int32_t item) const;

    // cmcMenuEvents
    void MenuItemClicked(int32_t item) override;

private:
    struct Item {
        int32_t handle = cmcMenuPort::kRoot;
        int32_t parent = cmcMenuPort::kRoot;
        std::unique_ptr<cmcCellObj> cell;
        std::string caption;
        int32_t imageIndex = -1;
        bool checked = false;
        bool visible = true;
        bool enabled = true;
        bool popupItem = false; // filled from a popup definition
    };

    static void onEvent(void* context, const cmcEvent& event);
    void handleEvent(const cmcEvent& event);
    [[nodiscard]] Item* find(int32_t handle);
    [[nodiscard]] const Item* find(int32_t handle) const;
    void addItems(const std::string& definition, int32_t under, bool popupItems);
    void removeBelow(int32_t handle);
    void refresh(Item& item);
    [[nodiscard]] cmcCellHandler& handler();
    void defaultClick(cmcCellObj& cell);

    int32_t ownerId_ = 0;
    cmcMenuPort& menu_;
    cmcGTex* store_ = nullptr;
    std::string name_;
    ClickHandler click_;
    ClickHandler popupClick_;
    cmcMenuPort::ShortcutUse shortcutUse_ = cmcMenuPort::ShortcutUse::Bind;
    cmcCellHandler* handler_ = nullptr;
    std::unique_ptr<cmcCellHandler> ownHandler_;
    bool registered_ = false;
    // Basic cells by definition name: the menu's own and those of the popups it mirrored.
    std::map<std::string, std::unique_ptr<cmcCellObj>> basicCells_;
    std::vector<Item> items_; // depth first
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
