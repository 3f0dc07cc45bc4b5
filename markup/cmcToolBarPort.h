#pragma once

#include <cstdint>
#include <string>

// What a toolbar reports to its builder: a button was clicked.
class cmcToolBarEvents {
public:
    virtual ~cmcToolBarEvents() = default;
    virtual void ToolButtonClicked(int32_t button) = 0;
};

// The toolbar a cuiToolBar fills. Buttons and separators are inserted in front of the ones
// already there and named by handles the port hands out.
class cmcToolBarPort {
public:
    virtual ~cmcToolBarPort() = default;

    virtual void SetEvents(cmcToolBarEvents* events) = 0;
    virtual void Clear() = 0;
    virtual int32_t InsertButton(int32_t imageIndex, const std::string& hint) = 0;
    // wrap: the separator starts a new row of buttons.
    virtual int32_t InsertSeparator(int32_t width, bool wrap) = 0;
    virtual void SetAutoWrap(bool on) = 0;
    virtual void SetCheckStyle(int32_t button, bool check) = 0;
    virtual void SetPressed(int32_t button, bool pressed) = 0;
    virtual void SetEnabled(int32_t button, bool enabled) = 0;
    virtual void SetImageIndex(int32_t button, int32_t imageIndex) = 0;
};
