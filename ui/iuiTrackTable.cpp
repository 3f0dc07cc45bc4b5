/*
 * Shows track rows in a QTreeWidget used as a flat list. The constructor takes column captions,
 * alignments and widths from overlay lines indexed by column. SetRows fills the rows that every
 * other method reads back by top-level index, counted from 0 in list order.
 */
#include "ui/iuiTrackTable.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QHeaderView>
#include <QScrollBar>

#include <charconv>

namespace {

// Parses a leading decimal number; an empty or non-numeric text leaves 0, which AlignmentOf turns
// into left alignment.
int number(const std::string& text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

Qt::Alignment iuiTrackTable::AlignmentOf(int code)
{
    // Any code other than 1 or 2 falls back to left.
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

iuiTrackTable::iuiTrackTable(Columns columns, QWidget* parent) : QTreeWidget(parent)
{
    // TrackOnly gives one column, so every later loop over columns covers the Track column alone.
    int count = columns == Columns::All ? kColumns : 1;
    setColumnCount(count);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
    // A lone Track column fills the list rather than leave its header cut short.
    header()->setStretchLastSection(count == 1);

    QStringList captions;
    QFontMetrics metrics(font());
    for (int c = 0; c < count; ++c) {
        captions << platform::toQString(GText("GI_AppInd_Rec_Opt", c));
        alignments_ << AlignmentOf(number(GText("GI_AppInd_Rec_Opt_Alignment", c)));
    }
    setHeaderLabels(captions);
    for (int c = 0; c < count; ++c) {
        headerItem()->setTextAlignment(c, alignments_[c]);
        // A column is as wide as its overlay sample text, measured in the list's font at
        // construction time.
        setColumnWidth(c, metrics.horizontalAdvance(platform::toQString(GText("GI_AppInd_Rec_Opt_Width", c))));
    }
}

void iuiTrackTable::SetRows(const QList<QStringList>& rows, Ticks ticks)
{
    clear();
    QList<QTreeWidgetItem*> items;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        auto* item = new QTreeWidgetItem;
        // Column 0 is the position counted from 1, so the given texts shift one column right:
        // rows[r][0] lands in Name.
        item->setText(0, QString::number(r + 1));
        for (int c = 1; c < columnCount(); ++c)
            item->setText(c, c - 1 < rows[r].size() ? rows[r][c - 1] : QString());
        for (int c = 0; c < columnCount(); ++c)
            item->setTextAlignment(c, alignments_[c]);
        if (ticks == Ticks::AllTicked) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
        }
        items << item;
    }
    addTopLevelItems(items);
}

QList<int> iuiTrackTable::TickedRows() const
{
    QList<int> rows;
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (topLevelItem(r)->checkState(0) == Qt::Checked)
            rows << r;
    return rows;
}

QList<int> iuiTrackTable::SelectedRows() const
{
    QList<int> rows;
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (topLevelItem(r)->isSelected())
            rows << r;
    return rows;
}

void iuiTrackTable::SelectRows(const QList<int>& rows)
{
    // Out-of-range indices are skipped, since topLevelItem returns null for them.
    clearSelection();
    for (int r : rows)
        if (QTreeWidgetItem* item = topLevelItem(r))
            item->setSelected(true);
    if (!rows.isEmpty())
        if (QTreeWidgetItem* item = topLevelItem(rows.front()))
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

QSize iuiTrackTable::sizeHint() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    // Leaves room for ten rows of font height plus 4: with a 13-pixel font that is 170 pixels,
    // plus the header and both frame edges.
    int rowHeight = QFontMetrics(font()).height() + 4;
    return {width, header()->sizeHint().height() + 10 * rowHeight + 2 * frameWidth()};
}
