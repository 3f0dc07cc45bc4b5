#pragma once

#include "clone/cmcCloneProgress.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The "Cloning" window: a tool window over the main window with a 256 x 16 bar of 32 segments
// and a line saying what runs. The user cannot close it; the main window takes no input while
// it shows. A voice transfer adds the time remaining and a Cancel button; the others cannot be
// cancelled. Created once by the main form; shown for each read or write.
class CloneProgressWindow final : public QWidget, public cmcCloneProgress {
    Q_OBJECT
public:
    explicit CloneProgressWindow(QWidget* owner);
    ~CloneProgressWindow() override;

    void Open(const std::string& caption, const std::string& phase, const Options& options) override;
    void Update(const State& state) override;
    void Close() override;

    [[nodiscard]] int Filled() const { return filled_; }
    [[nodiscard]] QWidget* Bar() const;
    [[nodiscard]] QLabel* PhaseLabel() const { return phase_; }
    [[nodiscard]] QLabel* RemainingLabel() const { return remaining_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancelButton_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class BarArea;

    QWidget* owner_;
    BarArea* bar_ = nullptr;
    QLabel* phase_ = nullptr;
    QWidget* cancelRow_ = nullptr;
    QLabel* remaining_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::function<bool()> cancel_;
    int filled_ = 0;
};
