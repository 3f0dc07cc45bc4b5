#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QPushButton;
class cuiSheet;
class cuiSheetPanel;

// A dialog with one read-only sheet, sized so that every column and row of its grid shows
// without scrolling, and an OK button: the clone information window. The owner takes no input
// while it shows; closing it gives the owner its input and focus back and deletes the dialog
// with its sheet.
class cuiInformation final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog without waiting; it deletes itself when closed.
    static cuiInformation* Show(QWidget* owner, const std::string& caption, const std::string& sheetKey,
                                int fontPercentage = 100);
    ~cuiInformation() override;

    [[nodiscard]] cuiSheet& Sheet() { return *sheet_; }
    [[nodiscard]] cuiSheetPanel* Panel() const { return panel_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }

protected:
    void done(int result) override;

private:
    cuiInformation(QWidget* owner, const std::string& caption, const std::string& sheetKey, int fontPercentage);
    void fitToGrid();

    QWidget* owner_;
    cuiSheetPanel* panel_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<QWidget> marks_;
    std::unique_ptr<cuiSheet> sheet_;
};
