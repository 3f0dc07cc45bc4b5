#pragma once

#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcToolBarPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cmcGTex;
struct cmcEvent;

// A toolbar built from a definition name: "<name>_BasicCell" and "<name>_Body", one button per
// line up to the next '#'. A line whose whole text is "-" makes a separator 8 pixels wide, "/"
// one that starts a new row (automatic wrapping goes off); any other line makes a button with
// the cell's picture and its display text as hint. The builder owns one cell per line; the
// toolbar belongs to the port. A click hands the button's cell to the click handler, or by
// default to the cell logic as the Enter command (13). States come from the cell logic through
// the user flags: Flag0 a pressed check button, Flag2 disabled. Event 20 refreshes them.
class cuiToolBar : public cmcToolBarEvents {
public:
    using ClickHandler = std::function<void(const cmcCellObj& cell)>;

    static constexpr uint8_t EvRefresh = 20;
    static constexpr int32_t kSeparatorWidth = 8;
    static constexpr int32_t kWrapWidth = 1;

    // store null: the global text store.
    cuiToolBar(int32_t ownerId, cmcToolBarPort& toolBar, cmcGTex* store, std::string name);
    ~cuiToolBar() override;
    cuiToolBar(const cuiToolBar&) = delete;
    cuiToolBar& operator=(const cuiToolBar&) = delete;

    // The cell logic for states and the default click (not owned); null: one of its own.
    void SetHandler(cmcCellHandler* handler) { handler_ = handler; }

    // click empty: the default click.
    void Build(ClickHandler click = {});
    void RefreshStates();

    struct Button {
        int32_t handle = -1;
        std::unique_ptr<cmcCellObj> cell; // none for separators
        std::string hint;
        int32_t imageIndex = -1;
        bool separator = false;
        bool checkStyle = false;
        bool pressed = false;
        bool enabled = true;
    };
    // Left to right.
    [[nodiscard]] const std::vector<Button>& Buttons() const { return buttons_; }

    // cmcToolBarEvents
    void ToolButtonClicked(int32_t button) override;

private:
    static void onEvent(void* context, const cmcEvent& event);
    [[nodiscard]] cmcCellHandler& handler();

    int32_t ownerId_ = 0;
    cmcToolBarPort& toolBar_;
    cmcGTex* store_ = nullptr;
    std::string name_;
    ClickHandler click_;
    cmcCellHandler* handler_ = nullptr;
    std::unique_ptr<cmcCellHandler> ownHandler_;
    std::unique_ptr<cmcCellObj> basicCell_;
    std::vector<Button> buttons_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
