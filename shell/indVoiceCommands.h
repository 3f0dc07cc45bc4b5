#pragma once

#include "platform/MessageBox.h"
#include "voice/indVoiceClone.h"
#include "voice/indVoiceMemory.h"

#include <string>
#include <vector>

class cuiMain;

// The voice memory of the desktop program and the commands of the Voice menu: Open Sound Data
// (the file list), Save Sound Data (chosen tracks to files), and reading and writing chosen
// tracks from and to the receiver. The main object owns it. The track table in the document
// always describes the tracks held here: it is written after every change of the tracks, and
// the destination fix-up writes it from them too. Tracks that exist only here (read from the
// receiver, never saved) are offered for saving before anything discards them.
//
// Dialogs come from the main window's form: its file dialogs and its voice dialogs; without
// them nothing is chosen. File errors are shown by the sound data file itself.
class indVoiceCommands final : private indVoiceCloneHost {
public:
    indVoiceCommands(cuiMain& main, indCloneMan& manager);

    [[nodiscard]] indVoiceMemory& Memory() { return memory_; }
    [[nodiscard]] const indVoiceMemory& Memory() const { return memory_; }

    // Each returns false when nothing was done (cancelled, refused or failed, with its message).
    bool OpenSoundData();
    bool SaveSoundData();
    bool Read() { return clone_.Read(); }
    bool Write() { return clone_.Write(); }
    // The tracks without a file, each offered for saving: Cancel when the user stops, else Yes.
    platform::Answer QuerySave();
    // No tracks; the sound memory all 0xFF.
    void Clear();
    // A track's file name without folder and extension, as overlay text; empty for none.
    [[nodiscard]] std::string TrackName(int track) const;

private:
    // indVoiceCloneHost
    cmcEeprom& Document() override;
    indVoiceMemory& Voice() override { return memory_; }
    std::vector<int> ChooseTracks(Selection mode, int tracks) override;
    bool SaveTrack(int track) override;
    void CommitEdit() override;
    void VoiceRead() override { tracksChanged(); }

    // The document's track table follows the tracks; the sheets show them.
    void tracksChanged();
    [[nodiscard]] bool usedByAnotherTrack(const std::string& file, int track) const;

    cuiMain& main_;
    indVoiceMemory memory_;
    indVoiceClone clone_;
};
