#pragma once

#include "clone/cmcCloneProgress.h"

#include <QWidget>

class QLabel;

// The "Cloning" window: a tool window over the main window with a 256 x 16 bar of 32 segments
// and a line saying what runs. The user can neither close nor cancel it; the main window takes
// no input while it shows. Created once by the main form; shown for each read or write.
class CloneProgressWindow final : public QWidget, public cmcCloneProgress {
    Q_OBJECT
public:
    explicit CloneProgressWindow(QWidget* owner);
    ~CloneProgressWindow() override;

    void Open(const std::string& caption, const std::string& phase) override;
    void Update(const State& state) override;
    void Close() override;

    [[nodiscard]] int Filled() const { return filled_; }
    [[nodiscard]] QWidget* Bar() const;
    [[nodiscard]] QLabel* PhaseLabel() const { return phase_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class BarArea;

    QWidget* owner_;
    BarArea* bar_ = nullptr;
    QLabel* phase_ = nullptr;
    int filled_ = 0;
};
