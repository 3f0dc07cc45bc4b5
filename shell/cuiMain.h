#pragma once

#include <cstddef>

struct cmcEvent;

// The main window controller. It attaches the UI overlay of the stored language and the
// help-topic overlay to the global stores, and registers with the event manager; the window
// it builds grows with the tree, menus and sheets.
class cuiMain {
public:
    explicit cuiMain(size_t imageSize);
    virtual ~cuiMain();
    cuiMain(const cuiMain&) = delete;
    cuiMain& operator=(const cuiMain&) = delete;

    [[nodiscard]] size_t ImageSize() const { return imageSize_; }

protected:
    virtual void OnEvent(const cmcEvent& event);

private:
    static void dispatch(void* context, const cmcEvent& event);

    size_t imageSize_;
};
