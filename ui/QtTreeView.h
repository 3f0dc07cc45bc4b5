#pragma once

#include "markup/cmcTreePort.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <map>
#include <vector>

// The navigation tree as a read-only tree widget. A node shows its picture from the tree image
// list with its overlay picture drawn over it; the selection stays visible while the tree does
// not have the focus.
class QtTreeView final : public QTreeWidget, public cmcTreePort {
    Q_OBJECT
public:
    explicit QtTreeView(QList<QIcon> images, QWidget* parent = nullptr);

    void SetEvents(cmcTreeEvents* events) override { events_ = events; }
    void Clear() override;
    int32_t AddNode(int32_t parent, const std::string& caption, int32_t imageIndex) override;
    void SetCaption(int32_t node, const std::string& caption) override;
    void SetFont(const cmcFont& font) override;
    void SetColour(uint32_t colour) override;
    void SetOverlayImage(int32_t overlay, int32_t imageIndex) override;
    void SetOverlay(int32_t node, int32_t overlay) override;
    void SetExpanded(int32_t node, bool expanded) override;
    [[nodiscard]] bool Expanded(int32_t node) const override;
    [[nodiscard]] int32_t Selected() const override;
    void Select(int32_t node) override;
    void SetShown(bool shown) override { setVisible(shown); }
    [[nodiscard]] bool HasFocus() const override { return hasFocus(); }
    void TakeFocus() override { setFocus(Qt::OtherFocusReason); }

    [[nodiscard]] QTreeWidgetItem* Item(int32_t node) const;
    [[nodiscard]] int32_t NodeOf(const QTreeWidgetItem* item) const;

private:
    struct Node {
        QTreeWidgetItem* item = nullptr;
        int32_t image = -1;
        int32_t overlay = kNoOverlay;
    };
    void updateIcon(int32_t node);
    [[nodiscard]] QIcon composed(int32_t image, int32_t overlay);

    cmcTreeEvents* events_ = nullptr;
    QList<QIcon> images_;
    std::map<int32_t, int32_t> overlayImages_;
    std::map<std::pair<int32_t, int32_t>, QIcon> iconCache_;
    std::vector<Node> nodes_;
};
