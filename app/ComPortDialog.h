#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// "Communication COM Port Setting.": one edit field for the COM port number (1..256), OK and
// Cancel. OK with a number outside the range shows the out-of-range message and leaves the
// dialog open with the focus back in the field; the number is never stored from here.
class ComPortDialog final : public QDialog {
    Q_OBJECT
public:
    ComPortDialog(int current, QWidget* parent = nullptr);

    // Runs the dialog; the port chosen, or nothing when cancelled.
    static std::optional<int> Ask(int current, QWidget* parent);

    [[nodiscard]] std::optional<int> Port() const { return port_; }
    [[nodiscard]] QLineEdit* Edit() const { return edit_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<int> port_;
};
