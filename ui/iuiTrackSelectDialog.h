#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class iuiTrackTable;

// The track selection dialog: which tracks to save to files, to read from the receiver or to
// write to it. Every track is offered ticked; OK gives the ticked ones, Cancel none. Reading
// shows only the track numbers, since nothing else is known of the receiver's tracks.
class iuiTrackSelectDialog final : public QDialog {
    Q_OBJECT
public:
    // The numbers are the lines of the dialog's prompt in the overlay.
    enum class Mode { Save = 0, Read = 2, Write = 3 };

    // `rows`: per track its Name, Quality, Time and Size texts (ignored when reading).
    iuiTrackSelectDialog(Mode mode, const QList<QStringList>& rows, QWidget* parent = nullptr);

    // Runs the dialog: the ticked rows in order, or none when cancelled.
    static QList<int> Ask(Mode mode, const QList<QStringList>& rows, QWidget* parent);

    [[nodiscard]] QList<int> Chosen() const { return chosen_; }
    [[nodiscard]] QLabel* Prompt() const { return prompt_; }
    [[nodiscard]] iuiTrackTable* Table() const { return table_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    QLabel* prompt_ = nullptr;
    iuiTrackTable* table_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QList<int> chosen_;
};
