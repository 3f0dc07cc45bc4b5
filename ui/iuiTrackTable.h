#pragma once

#include <QList>
#include <QStringList>
#include <QTreeWidget>

// The track list of the voice dialogs: a report-style list whose columns (Track, Name, Quality,
// Time, Size) take their captions, widths and alignments from the overlay. A width is the width
// in the list's font of the overlay's sample text for that column. Each row is captioned with
// its position counted from 1; the other cells show the texts given for it.
class iuiTrackTable final : public QTreeWidget {
    Q_OBJECT
public:
    // Only the Track column, or all five.
    enum class Columns { TrackOnly, All };
    static constexpr int kColumns = 5;

    iuiTrackTable(Columns columns, QWidget* parent = nullptr);

    // One row per entry, each with the Name, Quality, Time and Size texts (missing texts stay
    // empty); with tick boxes, every row ticked.
    enum class Ticks { None, AllTicked };
    void SetRows(const QList<QStringList>& rows, Ticks ticks);
    // The ticked rows, in order.
    [[nodiscard]] QList<int> TickedRows() const;
    // The selected rows, in order.
    [[nodiscard]] QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows);

    // What the columns need side by side, with the frame and a vertical scroll bar.
    [[nodiscard]] QSize sizeHint() const override;

    // "0" left, "1" right, "2" centred.
    [[nodiscard]] static Qt::Alignment AlignmentOf(int code);

private:
    QList<Qt::Alignment> alignments_;
};
