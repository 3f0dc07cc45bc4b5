#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;

// The help pages shipped with the program, in a window of their own: page N of the language's
// folder (en or ja) is the page of help context N, page 1 the contents. Links between pages
// work; a context without a page shows the contents. Escape, Ctrl+W and its Close button close it.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(bool japanese, QWidget* parent = nullptr);

    // Shows the page of context and brings the window to the front.
    void ShowContext(int context);
    [[nodiscard]] QTextBrowser* Browser() const { return browser_; }
    [[nodiscard]] QPushButton* CloseButton() const { return closeButton_; }

private:
    QString folder_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
