/*
 * Drives voice reads and writes as chains of indCloneMan callbacks, each given this object back as
 * its context. Read offers to save unsaved tracks, asks the receiver twice for its information
 * around the user's choice, reads the chosen ranges and unpacks them with TakeRead. Write takes
 * track ends from the document, confirms, packs with PackWrite and hands the image to the driver.
 * Between begin and finish the object holds the choice, ends, ranges and transfer image; finish
 * restores the saved read handler and reports the outcome to the host.
 */
#include "voice/indVoiceClone.h"

#include "clone/CloneRanges.h"
#include "clone/indReceiverInfo.h"
#include "image/ReceiverModel.h"
#include "platform/MessageBox.h"
#include "text/cmcGTex.h"

#include <cstdio>

namespace {

indVoiceClone& self(void* context) { return *static_cast<indVoiceClone*>(context); }

std::string title() { return GText("GI_Sys_AppTitle", 0); }

indVoiceCloneHost::Outcome outcomeOf(const cmcCloneResult& result)
{
    return result.code == indCloneMan::CodeCancelled ? indVoiceCloneHost::Outcome::Cancelled
                                                      : indVoiceCloneHost::Outcome::CloneFailed;
}

// Voice ranges carry kAddressBit in their first address; all others address the document memory.
bool isVoice(const cmcCloneRange& range) { return (range.first & indVoiceMemory::kAddressBit) != 0; }

// Ranges are inclusive: 0..511 is 512 bytes.
int32_t lengthOf(const cmcCloneRange& range) { return range.last - range.first + 1; }

} // namespace

indVoiceClone::indVoiceClone(indCloneMan& manager, indVoiceCloneHost& host) : manager_(manager), host_(host) {}

bool indVoiceClone::begin(Command command)
{
    // Refuses while the driver is busy or a run is going, and changes nothing then.
    if (manager_.IsBusy() || running_)
        return false;
    command_ = command;
    chosen_.clear();
    manager_.SetModelWords(uint16_t(receiver::kModelCode), 0);
    return true;
}

void indVoiceClone::finish(Outcome outcome)
{
    // Restores the read handler saved when the run started.
    if (running_)
        manager_.SetReadHandler(savedReadHandler_.first, savedReadHandler_.second);
    running_ = false;
    packed_.SetSize(0);
    host_.Finished(command_, outcome);
}

void indVoiceClone::acceptEverything(void*, cmcCloneResult*) {}

bool indVoiceClone::Cancel() { return running_ && manager_.Cancel(); }

bool indVoiceClone::receiverEnds(const cmcCloneResult& result, VoiceEnds& ends) const
{
    // False when the answer cannot be parsed; otherwise there is one end per track.
    std::optional<indReceiverInfo> info = indReceiverInfo::FromAnswer(result.info.Data(), result.info.Count());
    if (!info)
        return false;
    for (int t = 0; t < indVoiceMemory::kTracks; ++t)
        ends[size_t(t)] = info->VoiceTrackEnd(t);
    return true;
}

bool indVoiceClone::OfferUnsaved(indVoiceCloneHost& host)
{
    std::string question = GTextBlock("GI_Mess_Rec_Confirm_WriteFile");
    for (int track : host.Voice().UnsavedTracks(host.Document())) {
        char text[256];
        // The overlay text serves as the format; the result is cut to 255 characters.
        std::snprintf(text, sizeof text, question.c_str(), track + 1);
        platform::Answer answer =
            platform::showMessage(text, title(), platform::Icon::Exclamation, platform::Buttons::YesNoCancel);
        if (answer == platform::Answer::Cancel)
            return false;
        if (answer == platform::Answer::Yes && !host.SaveTrack(track))
            return false;
    }
    return true;
}

// Read ----------------------------------------------------------------------------------------

bool indVoiceClone::Read()
{
    // Both refusals return false without calling the host's Finished.
    if (!begin(Command::Read) || !OfferUnsaved(host_))
        return false;
    savedReadHandler_ = manager_.ReadHandler();
    running_ = true;
    manager_.SetReadHandler(&indVoiceClone::acceptEverything, this);
    if (!manager_.Information(&indVoiceClone::afterFirstInfoForRead, this)) {
        // The callback will never come, so the handler and running_ are put back here.
        manager_.SetReadHandler(savedReadHandler_.first, savedReadHandler_.second);
        running_ = false;
        return false;
    }
    return true;
}

void indVoiceClone::afterFirstInfoForRead(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk || !flows.receiverEnds(*result, flows.ends_))
        return flows.finish(Outcome::CloneFailed);
    // trackCount_ is kept for comparison with the second answer.
    flows.trackCount_ = voiceclone::TrackCount(flows.ends_);
    flows.chosen_ = flows.host_.ChooseTracks(indVoiceCloneHost::Selection::Read, flows.trackCount_);
    if (flows.chosen_.empty())
        return flows.finish(Outcome::Cancelled);
    if (!flows.manager_.Information(&indVoiceClone::afterSecondInfoForRead, &flows))
        flows.finish(Outcome::CloneFailed);
}

void indVoiceClone::afterSecondInfoForRead(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    // Separate ends, so ends_ changes only after the comparison passes.
    VoiceEnds ends{};
    if (result->code != indCloneMan::CodeOk || !flows.receiverEnds(*result, ends))
        return flows.finish(Outcome::CloneFailed);
    // The receiver changed while the user chose: what was chosen may no longer exist.
    if (voiceclone::TrackCount(ends) != flows.trackCount_)
        return flows.finish(Outcome::Cancelled);
    flows.ends_ = ends;
    flows.ranges_ = voiceclone::ReadRanges(flows.ends_, flows.chosen_);
    flows.manager_.SetImageSize(int32_t(cloneranges::Total(flows.ranges_.data())));
    if (!flows.manager_.Read(flows.ranges_.data(), &indVoiceClone::afterRead, &flows, indCloneMan::Phase::VoiceRead))
        flows.finish(Outcome::CloneFailed);
}

void indVoiceClone::afterRead(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(outcomeOf(*result));
    TakeRead(result->image, flows.ranges_, flows.ends_, flows.chosen_, flows.host_.Voice(), flows.host_.Document());
    flows.host_.VoiceRead();
    flows.finish(Outcome::Done);
}

// packed holds the ranges back to back, in order. Voice ranges go one after another into the voice
// image from byte 0, and the rest go to their own addresses in memory. The walk stops at a range
// with first > last or one that would run past packed.
void indVoiceClone::TakeRead(const cmcEeprom& packed, const std::vector<cmcCloneRange>& ranges, const VoiceEnds& ends,
                             const std::vector<int>& chosen, indVoiceMemory& voice, cmcEeprom& memory)
{
    int32_t at = 0;
    int32_t voiceAt = 0;
    for (const cmcCloneRange& range : ranges) {
        if (range.first > range.last)
            break;
        int32_t length = lengthOf(range);
        if (at + length > packed.GetSize())
            break;
        if (isVoice(range)) {
            voice.Image().Write(voiceAt, packed.Data() + at, length);
            voiceAt += length;
        } else {
            memory.Write(range.first, packed.Data() + at, length);
        }
        at += length;
    }
    // After compacting, the directory lists only the chosen tracks, and the slots are rebuilt from
    // it.
    voiceclone::CompactDirectory(memory, ends, chosen);
    voice.Slots().fill(indTrackSlot{});
    // The compacted table lists the chosen tracks in order; the slots follow it.
    for (int k = 0; k < VoiceTrackCount(memory); ++k)
        voice.Slots()[size_t(k)] = indTrackSlot{"", VoiceTrackQuality(memory, k), *VoiceTrackBytes(memory, k)};
}

// Write ---------------------------------------------------------------------------------------

bool indVoiceClone::Write()
{
    if (!begin(Command::Write))
        return false;
    // A pending edit is committed first so the document's ends include it.
    host_.CommitEdit();
    // Saved though not replaced, so finish puts back the same handler.
    savedReadHandler_ = manager_.ReadHandler();
    running_ = true;
    if (!manager_.Information(&indVoiceClone::afterFirstInfoForWrite, this)) {
        running_ = false;
        return false;
    }
    return true;
}

void indVoiceClone::afterFirstInfoForWrite(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    flows.ends_ = voiceclone::EndsOf(flows.host_.Document());
    flows.chosen_ = flows.host_.ChooseTracks(indVoiceCloneHost::Selection::Write, voiceclone::TrackCount(flows.ends_));
    if (flows.chosen_.empty())
        return flows.finish(Outcome::Cancelled);
    // Nothing is sent before this confirmation.
    platform::Answer answer = platform::showMessage(GTextBlock("GI_Mess_Confirm_CloneWrite"), title(),
                                                    platform::Icon::Exclamation, platform::Buttons::OkCancel);
    if (answer != platform::Answer::Ok)
        return flows.finish(Outcome::Cancelled);
    if (!flows.manager_.Information(&indVoiceClone::afterSecondInfoForWrite, &flows))
        flows.finish(Outcome::CloneFailed);
}

void indVoiceClone::afterSecondInfoForWrite(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    // Taken again so the packing matches the document as it is now.
    flows.ends_ = voiceclone::EndsOf(flows.host_.Document());
    PackWrite(flows.host_.Voice(), flows.host_.Document(), flows.ends_, flows.chosen_, flows.ranges_, flows.packed_);
    flows.manager_.SetImageSize(flows.packed_.GetSize());
    // The driver takes the transfer image itself: with the voice image, two sound memories'
    // worth at most, not three.
    bool started = flows.manager_.Write(std::move(flows.packed_), flows.ranges_.data(), &indVoiceClone::afterWrite,
                                        &flows, indCloneMan::Phase::VoiceWrite);
    // Leaves the moved-from image empty in a known state.
    flows.packed_.SetSize(0);
    if (!started)
        flows.finish(Outcome::CloneFailed);
}

void indVoiceClone::afterWrite(void* context, cmcCloneResult* result)
{
    indVoiceClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(outcomeOf(*result));
    flows.host_.WriteDone();
    platform::showMessage(GTextBlock("GI_Mess_CloneWrite_Succeeded"), title(), platform::Icon::Information);
    flows.finish(Outcome::Done);
}

// The receiver gets a directory of only the chosen tracks, compacted on a copy so the document is
// not changed. Each nonempty chosen track starts in the voice image at its start sector times
// voicetrack::kSectorSize. Voice ranges take these starts in chosen order; memory ranges come from
// the compacted copy at their own addresses.
void indVoiceClone::PackWrite(const indVoiceMemory& voice, const cmcEeprom& memory, const VoiceEnds& ends,
                              const std::vector<int>& chosen, std::vector<cmcCloneRange>& ranges, cmcEeprom& packed)
{
    ranges = voiceclone::WriteRanges(ends, chosen);
    cmcEeprom copy;
    copy.Assign(memory);
    voiceclone::CompactDirectory(copy, ends, chosen);
    packed.SetSize(int32_t(cloneranges::Total(ranges.data())));
    packed.Fill(0xFF);

    std::vector<int> sources;
    // Tracks with no sectors get no source.
    for (int t : chosen)
        if (voiceclone::SectorCount(ends, t) > 0)
            sources.push_back(int(voiceclone::StartSector(ends, t) * voicetrack::kSectorSize));
    size_t k = 0;
    int32_t at = 0;
    for (const cmcCloneRange& range : ranges) {
        if (range.first > range.last)
            break;
        int32_t length = lengthOf(range);
        if (isVoice(range))
            voice.Image().Read(sources[k++], packed.Data() + at, length);
        else
            copy.Read(range.first, packed.Data() + at, length);
        at += length;
    }
}
