#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class iuiTrackTable;

// The file list dialog of Open Sound Data, as a view: the list of files with the track columns
// (several rows may be selected), Up, Down, Add... and Delete, the two status lines (red when
// over their limit), OK and Cancel. The buttons only report; whoever runs the dialog changes the
// list, gives the rows and status back and closes the dialog with accept() once OK has loaded.
class iuiSoundFileDialog final : public QDialog {
    Q_OBJECT
public:
    explicit iuiSoundFileDialog(QWidget* parent = nullptr);

    // Per row its Name, Quality, Time and Size texts; the given rows end up selected.
    void SetRows(const QList<QStringList>& rows, const QList<int>& selected);
    void SetStatus(const QString& count, bool countOver, const QString& size, bool sizeOver);
    [[nodiscard]] QList<int> Selection() const;

    [[nodiscard]] iuiTrackTable* Table() const { return table_; }
    [[nodiscard]] QPushButton* UpButton() const { return up_; }
    [[nodiscard]] QPushButton* DownButton() const { return down_; }
    [[nodiscard]] QPushButton* AddButton() const { return add_; }
    [[nodiscard]] QPushButton* DeleteButton() const { return delete_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QLabel* CountLabel() const { return count_; }
    [[nodiscard]] QLabel* SizeLabel() const { return size_; }
    // Whether a status line shows red.
    [[nodiscard]] static bool ShowsRed(const QLabel* label);

signals:
    void upRequested();
    void downRequested();
    void addRequested();
    void deleteRequested();
    void okRequested();

private:
    void updateButtons();

    iuiTrackTable* table_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* size_ = nullptr;
};
