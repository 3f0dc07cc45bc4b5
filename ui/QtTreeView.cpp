/*
 * Puts the navigation tree's nodes into a Qt tree widget and maps the integer node numbers its
 * callers use to tree items. Each AddNode appends a Node to nodes_, so a node number is its index
 * there and stays valid until Clear empties both the widget and the list. A node's icon is drawn
 * from its picture plus its overlay's picture, and each (image, overlay) pair is drawn once and
 * cached. Selection, expansion and collapse changes are passed on to the events object when one is
 * set.
 */
#include "ui/QtTreeView.h"

#include "platform/Colors.h"
#include "platform/TextCodec.h"
#include "ui/FontMap.h"

#include <QHeaderView>
#include <QPainter>

namespace {

// Captions such as "  0 -  99" are padded with blanks to line up with "100 - 199". Blanks that pad
// (before a digit or another blank) become figure spaces, as wide as a digit in a proportional
// font; the blanks at the end are dropped.
QString treeCaption(const std::string& caption)
{
    QString text = platform::toQString(caption);
    // Trailing whitespace is cut first, so a blank at the end can never turn into a figure space.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    // The loop stops one short of the end because each blank looks at the character after it. In "
    // 0 -  99" the first two blanks and the two before "99" become figure spaces, while the blank
    // before "-" stays an ordinary blank.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (text[i + 1].isDigit() || text[i + 1] == QLatin1Char(' ')))
            text[i] = QChar(0x2007);
    return text;
}

} // namespace

// Builds a single-column, header-less, read-only tree whose 16 by 16 icons match the size that
// composed() draws.
QtTreeView::QtTreeView(QList<QIcon> images, QWidget* parent) : QTreeWidget(parent), images_(std::move(images))
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setAnimated(false);
    // Keep the selection visible while the sheet has the focus.
    QPalette p = palette();
    // Copies the Active highlight colours into the Inactive group, so the selected row looks the
    // same without the focus.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    // Each lambda ignores the signal's arguments and only notifies. Each also checks events_,
    // because signals can fire before SetEvents is called or while Clear has detached it.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (events_)
            events_->TreeSelectionChanged();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this] {
        if (events_)
            events_->TreeExpansionChanged();
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] {
        if (events_)
            events_->TreeExpansionChanged();
    });
}

void QtTreeView::Clear()
{
    // events_ is detached while the items are removed, so signals emitted during the clearing
    // reach no listener. It is restored afterwards.
    cmcTreeEvents* events = events_;
    events_ = nullptr;
    clear();
    nodes_.clear();
    events_ = events;
}

int32_t QtTreeView::AddNode(int32_t parent, const std::string& caption, int32_t imageIndex)
{
    // A parent number outside nodes_ gives a null item, which makes the new node top-level.
    QTreeWidgetItem* parentItem = Item(parent);
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
    item->setText(0, treeCaption(caption));
    // The new node's number is its index in nodes_, so numbers run 0, 1, 2 in the order nodes are
    // added.
    int32_t node = int32_t(nodes_.size());
    nodes_.push_back(Node{item, imageIndex, kNoOverlay});
    updateIcon(node);
    return node;
}

QTreeWidgetItem* QtTreeView::Item(int32_t node) const
{
    // Returns null for any number outside 0 to size-1, and the setters use this to ignore unknown
    // nodes.
    return node >= 0 && node < int32_t(nodes_.size()) ? nodes_[size_t(node)].item : nullptr;
}

int32_t QtTreeView::NodeOf(const QTreeWidgetItem* item) const
{
    // Linear search. A null item, or an item not created by AddNode, gives kNoNode.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].item == item)
            return int32_t(i);
    return kNoNode;
}

void QtTreeView::SetCaption(int32_t node, const std::string& caption)
{
    if (QTreeWidgetItem* item = Item(node))
        item->setText(0, treeCaption(caption));
}

void QtTreeView::SetFont(const cmcFont& font) { setFont(ui::toQFont(font)); }

void QtTreeView::SetColour(uint32_t colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, platform::toQColor(colour));
    setPalette(p);
}

void QtTreeView::SetOverlayImage(int32_t overlay, int32_t imageIndex)
{
    overlayImages_[overlay] = imageIndex;
    // The whole cache is dropped because icons with this overlay were drawn with the old picture.
    // Only nodes that have an overlay are redrawn now, since a plain icon does not read
    // overlayImages_.
    iconCache_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].overlay != kNoOverlay)
            updateIcon(int32_t(i));
}

void QtTreeView::SetOverlay(int32_t node, int32_t overlay)
{
    // An unknown node or an unchanged overlay returns early, so repeated calls do no icon work.
    if (node < 0 || node >= int32_t(nodes_.size()) || nodes_[size_t(node)].overlay == overlay)
        return;
    nodes_[size_t(node)].overlay = overlay;
    updateIcon(node);
}

void QtTreeView::SetExpanded(int32_t node, bool expanded)
{
    if (QTreeWidgetItem* item = Item(node))
        item->setExpanded(expanded);
}

bool QtTreeView::Expanded(int32_t node) const
{
    QTreeWidgetItem* item = Item(node);
    return item && item->isExpanded();
}

int32_t QtTreeView::Selected() const { return NodeOf(currentItem()); }

void QtTreeView::Select(int32_t node)
{
    if (QTreeWidgetItem* item = Item(node)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

QIcon QtTreeView::composed(int32_t image, int32_t overlay)
{
    // Nodes that share, say, picture 3 and overlay 1 share one drawn icon.
    auto key = std::make_pair(image, overlay);
    if (auto found = iconCache_.find(key); found != iconCache_.end())
        return found->second;
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        // An image index outside images_ leaves the base transparent.
        if (image >= 0 && image < images_.size())
            painter.drawPixmap(0, 0, images_[image].pixmap(16, 16));
        auto over = overlayImages_.find(overlay);
        // The mark is drawn only when SetOverlayImage has given this overlay a picture and that
        // picture's index lies within images_.
        if (overlay != kNoOverlay && over != overlayImages_.end() && over->second >= 0 && over->second < images_.size())
            // The mark sits small in the bottom right corner, leaving the node's picture readable.
            painter.drawPixmap(QRect(6, 6, 10, 10), images_[over->second].pixmap(20, 20));
    }
    QIcon icon(picture);
    iconCache_[key] = icon;
    return icon;
}

void QtTreeView::updateIcon(int32_t node)
{
    // Expects a valid node number; every caller has either checked it or just created it.
    const Node& n = nodes_[size_t(node)];
    n.item->setIcon(0, composed(n.image, n.overlay));
}
