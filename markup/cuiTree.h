#pragma once

#include "markup/cmcCellObj.h"
#include "markup/cmcTreePort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cmcGTex;
struct cmcEvent;

// The navigation tree built from a definition name: "<name>_BasicCell" (the cell every node
// starts from) and the nested "<name>_Body", one node per line. The builder owns the nodes'
// cells and fills the view it is given (which it does not own); a node's cell binds what
// choosing it does, normally a sheet call. Overlay 0 shows the error picture (5), overlay 1 the
// warning picture (4).
//
// Events: 1 with the owner id closes the builder (the view is emptied, nothing more is
// handled); 25 is answered with the selected node's caption; 26 with a sheet call text selects
// its node; 43 (value 2 = tree item number, text = caption) renames the node whose sheet call's
// first parameter is that number, as bank sheets are numbered.
class cuiTree {
public:
    static constexpr uint8_t EvOwnerClosing = 1;
    static constexpr uint8_t EvSelectedCaption = 25;
    static constexpr uint8_t EvSelectCall = 26;
    static constexpr uint8_t EvItemCaption = 43;
    static constexpr int32_t kErrorOverlay = 0;
    static constexpr int32_t kWarningOverlay = 1;

    // store null: the global text store.
    cuiTree(cmcTreePort& view, cmcGTex* store, std::string name, int32_t ownerId = 0);
    ~cuiTree();
    cuiTree(const cuiTree&) = delete;
    cuiTree& operator=(const cuiTree&) = delete;

    void Build();

    [[nodiscard]] cmcTreePort& View() { return view_; }
    [[nodiscard]] int32_t NodeCount() const { return int32_t(nodes_.size()); }
    [[nodiscard]] int32_t Parent(int32_t node) const { return nodes_.at(size_t(node)).parent; }
    [[nodiscard]] const std::vector<int32_t>& Children(int32_t node) const { return nodes_.at(size_t(node)).children; }
    [[nodiscard]] cmcCellObj& CellOf(int32_t node) { return *nodes_.at(size_t(node)).cell; }
    [[nodiscard]] const std::string& Caption(int32_t node) const { return nodes_.at(size_t(node)).caption; }
    void SetCaption(int32_t node, const std::string& caption);
    [[nodiscard]] int32_t Overlay(int32_t node) const { return nodes_.at(size_t(node)).overlay; }

    // The first node, in node order, whose cell's logic text is exactly call; kNoNode if none.
    [[nodiscard]] int32_t FindNodeByCall(std::string_view call) const;
    [[nodiscard]] cmcCellObj* SelectedCell();
    // Removes the overlay from node and every node below it.
    void ClearMarks(int32_t node);
    // Marks node with overlay when its call is listed, or when it is collapsed and anything
    // below it is marked, so a mark always shows on the nearest visible node. Returns the
    // number of listed nodes in node's subtree.
    int32_t MarkNodes(int32_t node, const std::vector<std::string>& calls, int32_t overlay);

private:
    struct Node {
        int32_t parent = cmcTreePort::kNoNode;
        int32_t handle = cmcTreePort::kNoNode;
        std::vector<int32_t> children;
        std::unique_ptr<cmcCellObj> cell;
        std::string caption;
        int32_t overlay = cmcTreePort::kNoOverlay;
    };

    static void onEvent(void* context, const cmcEvent& event);
    void handleEvent(const cmcEvent& event);
    void setOverlay(int32_t node, int32_t overlay);
    [[nodiscard]] int32_t nodeOfHandle(int32_t handle) const;
    void close();

    cmcTreePort& view_;
    cmcGTex* store_ = nullptr;
    std::string name_;
    int32_t ownerId_ = 0;
    bool registered_ = false;
    std::unique_ptr<cmcCellObj> basicCell_;
    std::vector<Node> nodes_;
};
