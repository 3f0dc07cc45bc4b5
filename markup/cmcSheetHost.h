#pragma once

#include "markup/cmcCanvas.h"
#include "markup/cmcFont.h"

#include <cstdint>
#include <optional>
#include <string>

class cmcGridPort;

// What the host reports back to its sheet: keys typed into the in-place editor, its loss of
// focus, and the chosen popup-menu item.
class cmcSheetHostEvents {
public:
    virtual ~cmcSheetHostEvents() = default;
    // True when the key was handled; the editor edits with the others.
    virtual bool EditorKey(int key, int shift) = 0;
    virtual void EditorFocusLost() = 0;
    virtual void PopupChosen(int32_t value) = 0;
};

// The window control a sheet is placed on: it makes the title panel, the grid panel with its
// grid, the in-place editor and the popup menu, which belong to the sheet while it lives.
class cmcSheetHost {
public:
    enum class Frame { Lowered, Raised };

    virtual ~cmcSheetHost() = default;

    virtual void SetHostEvents(cmcSheetHostEvents* events) = 0;

    // A title panel along the top showing title in font (default font when absent) on colour.
    virtual void CreateTitle(const std::string& title, const std::optional<cmcFont>& font, uint32_t colour) = 0;
    // The grid panel filling the rest, with its grid.
    virtual cmcGridPort& CreateGrid(Frame frame) = 0;
    virtual void SetGridFont(const cmcFont& font) = 0;
    // Removes the panels, the grid, the editor and the popup menu.
    virtual void DestroyPanels() = 0;
    virtual void ShowPanels() = 0;
    // Hides the owner control (a selection window closes).
    virtual void HideOwner() = 0;

    // The in-place editor over rect (grid coordinates), in font, showing text with the caret
    // selection; it takes the focus. Keys and focus loss come back to the sheet.
    virtual void ShowEditor(const cmcRect& rect, const cmcFont& font, const std::string& text, int32_t selectionStart,
                            int32_t selectionLength) = 0;
    virtual void HideEditor() = 0;
    [[nodiscard]] virtual bool EditorShowing() const = 0;
    [[nodiscard]] virtual std::string EditorText() const = 0;

    // The grid's popup menu, filled from the definition name (empty: none).
    virtual void SetPopupMenu(const std::string& name) = 0;
    virtual void PopupAt(int32_t x, int32_t y) = 0;
    virtual void SetAutoPopup(bool on) = 0;
};
