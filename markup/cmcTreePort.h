#pragma once

#include "markup/cmcFont.h"

#include <cstdint>
#include <string>

// What the tree view reports to its builder: a new selection, and a node opened or closed.
class cmcTreeEvents {
public:
    virtual ~cmcTreeEvents() = default;
    virtual void TreeSelectionChanged() = 0;
    virtual void TreeExpansionChanged() = 0;
};

// The read-only tree view a cuiTree fills. Nodes are numbered in the order they were added,
// from 0; pictures and overlay pictures are positions in the view's image list.
class cmcTreePort {
public:
    static constexpr int32_t kNoNode = -1;
    static constexpr int32_t kNoOverlay = -1;

    virtual ~cmcTreePort() = default;

    virtual void SetEvents(cmcTreeEvents* events) = 0;
    // Removes every node; numbering starts again from 0.
    virtual void Clear() = 0;
    // Appends a node under parent (kNoNode: a top-level node) and returns its number.
    virtual int32_t AddNode(int32_t parent, const std::string& caption, int32_t imageIndex) = 0;
    virtual void SetCaption(int32_t node, const std::string& caption) = 0;
    virtual void SetFont(const cmcFont& font) = 0;
    virtual void SetColour(uint32_t colour) = 0;
    // Overlay n draws picture imageIndex over a node's own picture.
    virtual void SetOverlayImage(int32_t overlay, int32_t imageIndex) = 0;
    virtual void SetOverlay(int32_t node, int32_t overlay) = 0;
    virtual void SetExpanded(int32_t node, bool expanded) = 0;
    [[nodiscard]] virtual bool Expanded(int32_t node) const = 0;
    [[nodiscard]] virtual int32_t Selected() const = 0;
    virtual void Select(int32_t node) = 0;
    virtual void SetShown(bool shown) = 0;
    [[nodiscard]] virtual bool HasFocus() const = 0;
    virtual void TakeFocus() = 0;
};
