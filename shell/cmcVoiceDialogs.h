#pragma once

#include "voice/indVoiceClone.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class indSoundFileList;

// The voice memory's dialogs of the main form. The controller asks; the form's widget side
// answers. Texts are overlay text; file names are in the file system's encoding.
class cmcVoiceDialogs {
public:
    using Mode = indVoiceCloneHost::Selection;
    // A track's Name, Quality, Time and Size texts.
    using Row = std::array<std::string, 4>;

    virtual ~cmcVoiceDialogs() = default;

    // The track selection dialog over one row per track: the ticked rows in order, none when
    // cancelled.
    [[nodiscard]] virtual std::vector<int> AskTracks(Mode mode, const std::vector<Row>& rows) = 0;
    // The file list dialog over the list; Add... asks `askFiles` for the files to add. True once
    // OK has loaded the listed files; false when cancelled.
    virtual bool EditFileList(indSoundFileList& list, const std::function<std::vector<std::string>()>& askFiles) = 0;
};
