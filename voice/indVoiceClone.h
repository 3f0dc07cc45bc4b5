#pragma once

#include "clone/indCloneMan.h"
#include "voice/indVoiceMemory.h"

#include <vector>

// What the voice clone commands need of the program around them.
class indVoiceCloneHost {
public:
    enum class Command { Read, Write };
    enum class Outcome { Done, Cancelled, CloneFailed };
    enum class Selection { Save = 0, Read = 2, Write = 3 };

    virtual ~indVoiceCloneHost() = default;

    [[nodiscard]] virtual cmcEeprom& Document() = 0;
    [[nodiscard]] virtual indVoiceMemory& Voice() = 0;
    // The track selection: the chosen tracks in ascending order, empty for none or Cancel.
    // `tracks` is how many tracks there are to choose from.
    virtual std::vector<int> ChooseTracks(Selection mode, int tracks) = 0;
    // Saves an unsaved track before a read (save dialog and file); false when cancelled or failed.
    virtual bool SaveTrack(int track) = 0;
    virtual void CommitEdit() {}
    // The document and voice memory now hold what was read: apply and refresh.
    virtual void VoiceRead() {}
    virtual void WriteDone() {}
    virtual void Finished(Command command, Outcome outcome) {}
};

// Read and write of chosen voice tracks. Each runs an information exchange before and after
// the user's choice, so that the receiver's tracks are fetched again after it. The read puts
// the chosen tracks back to back into the voice image and shrinks the track table to them;
// the write sends the chosen tracks back to back from sector 0 with a table to match.
//
// A voice read accepts what arrives without the memory image's format test; the manager's
// read handler from before is put back when the command ends, however it ends.
class indVoiceClone {
public:
    using Command = indVoiceCloneHost::Command;
    using Outcome = indVoiceCloneHost::Outcome;

    indVoiceClone(indCloneMan& manager, indVoiceCloneHost& host);
    indVoiceClone(const indVoiceClone&) = delete;
    indVoiceClone& operator=(const indVoiceClone&) = delete;

    // False when nothing started (busy, the save questions cancelled, port refused).
    bool Read();
    bool Write();
    // Stops the transfer of tracks at once, without the question that the Cloning window's
    // Cancel button asks before a write is left incomplete (the manager's RequestCancel). A
    // cancelled read changes nothing; both end as Outcome::Cancelled. False when no transfer
    // of this command runs.
    bool Cancel();
    [[nodiscard]] bool IsRunning() const { return running_; }

    // Offers each track without a file for saving, in turn ("Save Track%d ?", Yes/No/Cancel):
    // false when the user cancelled or a save failed or was cancelled.
    static bool OfferUnsaved(indVoiceCloneHost& host);

    // The list of the last read or write.
    [[nodiscard]] const std::vector<cmcCloneRange>& Ranges() const { return ranges_; }

    // The read's copy into the voice image and the memory image, and the table shrunk.
    static void TakeRead(const cmcEeprom& packed, const std::vector<cmcCloneRange>& ranges, const VoiceEnds& ends,
                         const std::vector<int>& chosen, indVoiceMemory& voice, cmcEeprom& memory);
    // The write's transfer image: voice bytes from their old places, the rest from a copy of
    // the memory image whose table lists only the chosen tracks.
    static void PackWrite(const indVoiceMemory& voice, const cmcEeprom& memory, const VoiceEnds& ends,
                          const std::vector<int>& chosen, std::vector<cmcCloneRange>& ranges, cmcEeprom& packed);

private:
    static void acceptEverything(void* context, cmcCloneResult* result);
    static void afterFirstInfoForRead(void* context, cmcCloneResult* result);
    static void afterSecondInfoForRead(void* context, cmcCloneResult* result);
    static void afterRead(void* context, cmcCloneResult* result);
    static void afterFirstInfoForWrite(void* context, cmcCloneResult* result);
    static void afterSecondInfoForWrite(void* context, cmcCloneResult* result);
    static void afterWrite(void* context, cmcCloneResult* result);

    bool begin(Command command);
    bool receiverEnds(const cmcCloneResult& result, VoiceEnds& ends) const;
    void finish(Outcome outcome);

    indCloneMan& manager_;
    indVoiceCloneHost& host_;
    Command command_ = Command::Read;
    bool running_ = false;
    std::pair<indCloneMan::Callback, void*> savedReadHandler_{};
    VoiceEnds ends_{};
    int trackCount_ = 0;
    std::vector<int> chosen_;
    std::vector<cmcCloneRange> ranges_;
    cmcEeprom packed_;
};
