/*
 * Builds a navigation tree from nested body text and keeps, in nodes_, a node record for each view
 * item. A node's number is its index, and it holds its parent's number, its children's numbers,
 * the view handle, the cell and the caption. Handles connect the view to node numbers, and logic
 * texts connect sheet calls to nodes. The event manager calls handleEvent until an owner-closing
 * event runs close, which unregisters, empties the view and makes every later event a no-op.
 * Overlay marks are cached per node, so the view is only told about changes.
 */
#include "markup/cuiTree.h"

#include "markup/CellParser.h"
#include "markup/NestedBody.h"
#include "base/cmcEvMan.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr int32_t kErrorPicture = 5;
constexpr int32_t kWarningPicture = 4;

// The first sheet parameter of a call text ("[St_CCBank]GI_Sheet_BankCH,3" gives 3), or -1.
int32_t firstParameter(const std::string& call)
{
    std::string parameters = ParseSheetCall(call).parameters;
    std::string_view first = std::string_view(parameters).substr(0, parameters.find(','));
    int32_t value = -1;
    auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), value);
    // The number must fill the whole first field: "12,x" gives 12, while "12a" or an empty field
    // gives -1. With no comma the whole parameter text is the first field.
    return error == std::errc() && end == first.data() + first.size() && !first.empty() ? value : -1;
}
} // namespace

cuiTree::cuiTree(cmcTreePort& view, cmcGTex* store, std::string name, int32_t ownerId)
    : view_(view), store_(store), name_(std::move(name)), ownerId_(ownerId)
{
    EvMan().Register(&cuiTree::onEvent, this);
    registered_ = true;
}

cuiTree::~cuiTree()
{
    if (registered_)
        EvMan().Unregister(&cuiTree::onEvent, this);
}

void cuiTree::Build()
{
    cmcGTex& store = store_ ? *store_ : GTex();
    view_.Clear();
    nodes_.clear();
    basicCell_ = std::make_unique<cmcCellObj>();
    SplitCell(store.GetText(name_ + "_BasicCell", 0), *basicCell_, nullptr, nullptr);
    if (const cmcFont* font = EffectiveFont(*basicCell_))
        view_.SetFont(*font);
    view_.SetColour(basicCell_->color);

    // parent is the number of a node this callback returned earlier, or kNoNode at top level. The
    // number returned here is the node's index in nodes_.
    WalkNestedBody(store, name_ + "_Body", cmcTreePort::kNoNode, [this](int32_t parent, std::string_view text) {
        Node node;
        node.parent = parent;
        node.cell = std::make_unique<cmcCellObj>();
        SplitCell(text, *node.cell, nullptr, basicCell_.get());
        node.caption = node.cell->text.value_or(std::string());
        // The view takes its own handle for the parent, not our node number.
        int32_t parentHandle = parent == cmcTreePort::kNoNode ? cmcTreePort::kNoNode : nodes_[size_t(parent)].handle;
        node.handle = view_.AddNode(parentHandle, node.caption, node.cell->imageIndex);
        // The number is taken before the push, so it equals the new node's index.
        int32_t number = int32_t(nodes_.size());
        if (parent != cmcTreePort::kNoNode)
            nodes_[size_t(parent)].children.push_back(number);
        nodes_.push_back(std::move(node));
        return number;
    });

    // Only the first top-level node is expanded.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == cmcTreePort::kNoNode) {
            view_.SetExpanded(nodes_[i].handle, true);
            break;
        }
    // Connects the two overlay slots to the error and warning pictures.
    view_.SetOverlayImage(kErrorOverlay, kErrorPicture);
    view_.SetOverlayImage(kWarningOverlay, kWarningPicture);
}

void cuiTree::SetCaption(int32_t node, const std::string& caption)
{
    // at() throws for a number outside the node list.
    Node& n = nodes_.at(size_t(node));
    n.caption = caption;
    view_.SetCaption(n.handle, caption);
}

int32_t cuiTree::FindNodeByCall(std::string_view call) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].cell->logicText && *nodes_[i].cell->logicText == call)
            return int32_t(i);
    return cmcTreePort::kNoNode;
}

int32_t cuiTree::nodeOfHandle(int32_t handle) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].handle == handle)
            return int32_t(i);
    return cmcTreePort::kNoNode;
}

cmcCellObj* cuiTree::SelectedCell()
{
    // Gives null when nothing is selected or when the handle belongs to no node.
    int32_t node = nodeOfHandle(view_.Selected());
    return node == cmcTreePort::kNoNode ? nullptr : nodes_[size_t(node)].cell.get();
}

void cuiTree::setOverlay(int32_t node, int32_t overlay)
{
    Node& n = nodes_[size_t(node)];
    // The view is only called when the mark changes.
    if (n.overlay != overlay) {
        n.overlay = overlay;
        view_.SetOverlay(n.handle, overlay);
    }
}

void cuiTree::ClearMarks(int32_t node)
{
    // Numbers out of range are ignored, so this is safe to call on an empty tree.
    if (node < 0 || node >= NodeCount())
        return;
    setOverlay(node, cmcTreePort::kNoOverlay);
    for (int32_t child : nodes_[size_t(node)].children)
        ClearMarks(child);
}

int32_t cuiTree::MarkNodes(int32_t node, const std::vector<std::string>& calls, int32_t overlay)
{
    if (node < 0 || node >= NodeCount())
        return 0;
    Node& n = nodes_[size_t(node)];
    int32_t below = 0;
    for (int32_t child : n.children)
        below += MarkNodes(child, calls, overlay);
    bool listed = n.cell->logicText && std::find(calls.begin(), calls.end(), *n.cell->logicText) != calls.end();
    // Example: collapsed node A has child B, and B's call is listed. B is marked, A gets below = 1
    // and is marked too. If A were expanded, only B would be marked. A returns 1.
    if (listed || (below > 0 && !view_.Expanded(n.handle)))
        setOverlay(node, overlay);
    return below + (listed ? 1 : 0);
}

// registered_ makes unregistering happen once, whether close or the destructor comes first.
void cuiTree::close()
{
    if (registered_) {
        EvMan().Unregister(&cuiTree::onEvent, this);
        registered_ = false;
    }
    view_.Clear();
    nodes_.clear();
}

void cuiTree::onEvent(void* context, const cmcEvent& event) { static_cast<cuiTree*>(context)->handleEvent(event); }

void cuiTree::handleEvent(const cmcEvent& event)
{
    // After close, every event is ignored.
    if (!registered_)
        return;
    switch (event.id) {
    case EvOwnerClosing:
        // An owner id of 0 means no closing event ever matches.
        if (ownerId_ != 0 && event.value1 == ownerId_)
            close();
        break;
    case EvSelectedCaption:
        if (event.mode == cmcEvent::Asked) {
            int32_t node = nodeOfHandle(view_.Selected());
            if (node != cmcTreePort::kNoNode) {
                const std::string& caption = nodes_[size_t(node)].caption;
                // The caption goes back as its bytes followed by a terminating zero. With no
                // selection, nothing is answered.
                std::vector<uint8_t> bytes(caption.begin(), caption.end());
                bytes.push_back(0);
                EvMan().Answer(bytes.data(), bytes.size());
            }
        }
        break;
    case EvSelectCall:
        // Selects the first node whose logic text equals the event text exactly.
        if (int32_t node = FindNodeByCall(event.Text()); node != cmcTreePort::kNoNode)
            view_.Select(nodes_[size_t(node)].handle);
        break;
    case EvItemCaption:
        // Only the first node whose call's first parameter equals value2 is renamed. Nodes without
        // a logic text are skipped.
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].cell->logicText && firstParameter(*nodes_[i].cell->logicText) == event.value2) {
                SetCaption(int32_t(i), event.Text());
                break;
            }
        break;
    default:
        break;
    }
}
