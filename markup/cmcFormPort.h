#pragma once

#include "markup/cmcEditorWindow.h"

#include <cstdint>
#include <optional>
#include <string>

class cmcImageList;
class cmcMenuPort;
class cmcSheetHost;
class cmcToolBarPort;
class cmcTreePort;

// What the main form reports to its controller.
class cmcFormEvents {
public:
    virtual ~cmcFormEvents() = default;
    virtual void FormShown() = 0;
    // False refuses the close.
    virtual bool FormCloseQuery() = 0;
    virtual void FormClosed() = 0;
    virtual void ApplicationActivated(bool active) = 0;
};

// The main form as its controller builds and drives it: the menu bar, the toolbar, a left panel
// for the tree, a splitter, a right panel for sheets and a status bar. The form owns every
// control it makes; the controller only asks for them.
class cmcFormPort {
public:
    struct Bounds {
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    virtual ~cmcFormPort() = default;

    virtual void SetEvents(cmcFormEvents* events) = 0;

    // The menu bar, without automatic accelerator letters.
    virtual cmcMenuPort& CreateMainMenu() = 0;
    virtual cmcToolBarPort& CreateToolBar() = 0;
    virtual void SetToolBarShown(bool shown) = 0;
    // The left panel, the splitter (width pixels, the left panel never narrower than minimum)
    // and the right panel filling the rest.
    virtual void CreatePanels(int32_t splitterWidth, int32_t minimum) = 0;
    [[nodiscard]] virtual int32_t LeftWidth() const = 0;
    virtual void SetLeftWidth(int32_t width) = 0;
    // A tree view filling the left panel, hidden until shown; it replaces any earlier one.
    virtual cmcTreePort& CreateTree() = 0;
    virtual void DestroyTree() = 0;
    // Where sheets are placed: the right panel.
    virtual cmcSheetHost& SheetHost() = 0;
    // The pictures of the tree image list, as sheets draw their marks from them.
    [[nodiscard]] virtual const cmcImageList& TreeImageList() const = 0;
    // Two panels: the first takes the width the second (as wide as the bar is high) leaves,
    // but at least 100 pixels.
    virtual void CreateStatusBar() = 0;

    // The form's caption and the application's title.
    virtual void SetTitle(const std::string& title) = 0;
    [[nodiscard]] virtual bool Visible() const = 0;
    [[nodiscard]] virtual bool CanFocus() const = 0;
    // The bounds of the window in its normal state, also while maximised or minimised.
    [[nodiscard]] virtual Bounds NormalBounds() const = 0;
    // Closes the form the way the user does, so the close query runs.
    virtual void Close() = 0;
    // Shows the help page of a help context (1: the contents); false when there is no help.
    virtual bool ShowHelp(int32_t context) = 0;
    // Opens a value editor's window over the edited cell; false when the form has none.
    virtual bool OpenEditorWindow(const cmcEditorWindowRequest&) { return false; }

    // While cloning the form takes no input; its own dialogs and boxes stay usable.
    virtual void SetEnabled(bool enabled) {}
    // Brings the form to the front.
    virtual void Activate() {}
    // Shows the form, enabled, once Initial Setup has closed.
    virtual void ShowForm() {}
    // A dialog showing one read-only sheet sized to its whole grid, with an OK button; the form
    // takes no input until it closes. Returns at once.
    virtual void ShowSheetDialog(const std::string& caption, const std::string& sheetKey) {}
    // The COM port dialog: the port (1..256) the user chose, or nothing when cancelled.
    [[nodiscard]] virtual std::optional<int32_t> AskComPort(int32_t current) { return std::nullopt; }
};
