#pragma once

#include <cstdint>
#include <string>

// What a menu reports to its builder: an item was chosen.
class cmcMenuEvents {
public:
    virtual ~cmcMenuEvents() = default;
    virtual void MenuItemClicked(int32_t item) = 0;
};

// The menu a cuiMenu fills: the menu bar, or a popup menu. Items are named by handles that the
// port hands out; kRoot is the menu itself. An item that receives children opens a sub-menu.
class cmcMenuPort {
public:
    static constexpr int32_t kRoot = -1;
    // ShowOnly: the shortcut is shown beside the caption but the keys stay with the window
    // (items mirrored from a sheet's popup menu, whose keys the sheet handles itself).
    enum class ShortcutUse { Bind, ShowOnly };

    virtual ~cmcMenuPort() = default;

    virtual void SetEvents(cmcMenuEvents* events) = 0;
    // caption "-" makes a separator; shortcut is a key text such as "Ctrl+N", "Alt+F4",
    // "Enter" or "Del" (anything else shows no shortcut).
    virtual int32_t AddItem(int32_t parent, const std::string& caption, const std::string& shortcut,
                            int32_t imageIndex, ShortcutUse use) = 0;
    // Deletes every item below parent.
    virtual void RemoveChildren(int32_t parent) = 0;
    virtual void SetCaption(int32_t item, const std::string& caption) = 0;
    virtual void SetChecked(int32_t item, bool checked) = 0;
    virtual void SetVisible(int32_t item, bool visible) = 0;
    virtual void SetEnabled(int32_t item, bool enabled) = 0;
    virtual void SetImageIndex(int32_t item, int32_t imageIndex) = 0;
};
