#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The "Now Printing" dialog: a fixed-size window without system menu, minimise or maximise
// buttons, holding a label and a default button that asks for a cancel; the dialog stays until
// its owner closes it. Its size follows the label: the button 1.2 labels wide, the window two
// labels wide and three label-and-button heights high. It opens centred over its owner, kept
// on the screen's work area, and blocks input to the owner while it shows.
class QtPrintProgress final : public QDialog {
    Q_OBJECT
public:
    QtPrintProgress(QWidget* owner, const QString& caption, const QString& label, const QString& button,
                    std::function<void()> onCancel);

    [[nodiscard]] QLabel* Label() const { return label_; }
    [[nodiscard]] QPushButton* Button() const { return button_; }

protected:
    // Escape and the window's close ask for a cancel, as the button does.
    void reject() override;

private:
    QLabel* label_;
    QPushButton* button_;
    std::function<void()> onCancel_;
};
