#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class indCloneMan;
struct cmcEvent;

// Initial Setup: shown instead of the main form while no receiver's destination is known (or
// with "--setup"). It greets the user and asks for the COM port of the cloning cable; OK
// stores the port and reads the receiver's information (event 28), which on success starts a
// new document for the receiver's destination (event 31) and closes the form. The form takes
// no input while the receiver is read and takes it again after a failure, whose message the
// clone manager shows. Cancel and the close box go on without a receiver; setup stays needed.
// Closing shows the main form (event 29). The form deletes itself once closed.
class InitialSetupForm final : public QDialog {
    Q_OBJECT
public:
    // The clone manager is asked whether the receiver is being read (the form stays then).
    InitialSetupForm(QWidget* mainForm, const indCloneMan& clone);
    ~InitialSetupForm() override;

    [[nodiscard]] QLineEdit* ComPortEdit() const { return edit_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QPlainTextEdit* Memo() const { return memo_; }
    [[nodiscard]] QLabel* ComPortLabel() const { return label_; }
    [[nodiscard]] QLabel* Picture() const { return picture_; }

signals:
    // Emitted once, when the form has closed by whatever way.
    void setupClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    static void onEvent(void* context, const cmcEvent& event);
    void okClicked();
    void handle(const cmcEvent& event);
    void finishSetup();

    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* picture_ = nullptr;
    const indCloneMan& clone_;
    bool registered_ = false;
    bool closing_ = false;
};
