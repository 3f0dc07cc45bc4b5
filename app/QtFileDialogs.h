#pragma once

#include "shell/cmcFileDialogs.h"

#include <QString>

class QWidget;

// The file dialogs and the busy cursor of the main form on Qt. The dialogs are owned by the
// form they are given (their parent) and are modal to it.
class QtFileDialogs final : public cmcFileDialogs {
public:
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}

    [[nodiscard]] std::optional<std::string> AskOpenFile(const Request& request) override;
    [[nodiscard]] std::optional<std::string> AskSaveFile(const Request& request) override;
    [[nodiscard]] std::vector<std::string> AskOpenFiles(const Request& request) override;
    void SetBusy(bool busy) override;

    // The overlay's filter ("Data files (*.icf)|*.icf|All files (*.*)|*.*": description and
    // patterns in turn) in Qt's form ("Data files (*.icf);;All files (*.*)"). A description
    // that does not show its patterns gets them added in brackets.
    [[nodiscard]] static QString QtFilter(const QString& filter);

private:
    QWidget* owner_;
    int busy_ = 0;
};
