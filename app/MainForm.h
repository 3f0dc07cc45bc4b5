#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>

class indEnviron;

// The main form: caption and font from the overlay, bounds from the settings pulled back onto
// the work area, and the two icon lists that tree and toolbar definitions refer to by number.
// Closing stores the normal-state bounds into the settings.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(indEnviron& environ, QWidget* parent = nullptr);

    [[nodiscard]] const QList<QIcon>& TreeImages() const { return treeImages_; }
    [[nodiscard]] const QList<QIcon>& ToolbarImages() const { return toolbarImages_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    indEnviron& environ_;
    QList<QIcon> treeImages_;
    QList<QIcon> toolbarImages_;
};
