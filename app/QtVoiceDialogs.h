#pragma once

#include "shell/cmcVoiceDialogs.h"

class QWidget;

// The voice memory's dialogs of the main form on Qt: the track selection dialog, and the file
// list dialog kept in step with the list behind it (each button changes the list, then the rows
// and status lines are shown again). Both are modal to the form.
class QtVoiceDialogs final : public cmcVoiceDialogs {
public:
    explicit QtVoiceDialogs(QWidget* owner) : owner_(owner) {}

    [[nodiscard]] std::vector<int> AskTracks(Mode mode, const std::vector<Row>& rows) override;
    bool EditFileList(indSoundFileList& list, const std::function<std::vector<std::string>()>& askFiles) override;

private:
    QWidget* owner_;
};
