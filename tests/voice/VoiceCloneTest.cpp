// The voice clone commands in-process: a scripted receiver with a small sound memory on the
// manual clock, message boxes answered from a queue.
#include "base/cmcEvMan.h"
#include "cells/VoiceTrack.h"
#include "clone/indMemoryClone.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Timers.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/support/Texts.h"
#include "voice/indVoiceClone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

using namespace clonetest;
using Outcome = indVoiceCloneHost::Outcome;

namespace {

// Size of every document image built here; the track table at 0x729F and the signature ending at
// 0x773F both lie inside it.
constexpr int32_t kImageSize = 38185;
// Sixteen characters without the terminator, copied into the receiver's memory at 0x7730 so that
// memory reads accept the image; the Read test zeroes them to make a memory read fail.
const char kSignature[] = "FerxCloneFormat3";
// Five tracks of 1, 2, 1, 2 and 1 sectors.
constexpr uint16_t kEnds[] = {1, 3, 4, 6, 7};

// Builds the information reply body with a track table in its last 128 bytes: 32 entries of four
// upper-case hex digits, with FFFF for every entry past `ends`. For kEnds the text starts
// "00010003000400060007FFFF".
Bytes infoWithTracks(const std::vector<uint16_t>& ends)
{
    Bytes body = InfoBody(2);
    std::string table;
    // Eight bytes hold the four digits and the terminator that snprintf writes.
    char digits[8];
    for (int t = 0; t < 32; ++t) {
        std::snprintf(digits, sizeof digits, "%04X", t < int(ends.size()) ? ends[size_t(t)] : 0xFFFF);
        table += digits;
    }
    // Overwrites the tail in place, so the body keeps the size InfoBody gave it; the body must be
    // at least 128 bytes long.
    std::copy(table.begin(), table.end(), body.end() - 128);
    return body;
}

// A table of five tracks in a memory image, with qualities 0, 1, 2, 0, 1.
void writeFiveTracks(cmcEeprom& memory)
{
    // Sizes are the difference between consecutive ends times 512, so 1, 2, 1, 2 and 1 sectors
    // give 512, 1024, 512, 1024 and 512 bytes; quality is t % 3.
    std::vector<VoiceSlot> tracks;
    uint16_t start = 0;
    for (int t = 0; t < 5; ++t) {
        tracks.push_back(VoiceSlot{uint8_t(t % 3), uint32_t(kEnds[t] - start) * 512});
        start = kEnds[t];
    }
    WriteVoiceDirectory(memory, tracks);
}

// Voice flow host that records what it is asked. ChooseTracks logs the offered track count and
// returns `choice`, SaveTrack logs the track and returns `saveWorks`, and Finished logs each
// outcome. Its document starts at kImageSize with an empty track table.
class VoiceHost final : public indVoiceCloneHost {
public:
    VoiceHost()
    {
        document.SetSize(kImageSize);
        WriteVoiceDirectory(document, {});
    }
    cmcEeprom& Document() override { return document; }
    indVoiceMemory& Voice() override { return voice; }
    std::vector<int> ChooseTracks(Selection mode, int tracks) override
    {
        offered.push_back(tracks);
        return choice;
    }
    bool SaveTrack(int track) override
    {
        saved.push_back(track);
        return saveWorks;
    }
    void Finished(Command, Outcome o) override { outcomes.push_back(o); }

    cmcEeprom document;
    indVoiceMemory voice;
    std::vector<int> choice;
    std::vector<int> offered;
    std::vector<int> saved;
    bool saveWorks = true;
    std::vector<Outcome> outcomes;
};

// Memory flow host that agrees to everything and records only outcomes. It shares the voice host's
// document, so a memory read lands in the same image the voice tests inspect.
class MemoryHost final : public indMemoryCloneHost {
public:
    explicit MemoryHost(cmcEeprom& document) : document_(document) {}
    cmcEeprom& Document() override { return document_; }
    bool MayReplaceDocument() override { return true; }
    void CommitEdit() override {}
    std::optional<int> RequiredDestination() override { return 2; }
    void TakeReceiverOptions(const indReceiverInfo&) override {}
    std::pair<int, int> CheckMarks() override { return {0, 0}; }
    void StoreModel() override {}
    void PrepareWriteCopy(cmcEeprom&) override {}
    void DocumentRead() override {}
    void WriteDone() override {}
    void InformationRead(const indReceiverInfo&) override {}
    bool BackupBeforeWrite() override { return false; }
    bool VerifyAfterWrite() override { return false; }
    void Finished(Command, Outcome o) override { outcomes.push_back(o); }

    std::vector<Outcome> outcomes;

private:
    cmcEeprom& document_;
};

// Does nothing; it is installed as the manager's read handler so that ExpectHandlerRestored can
// tell whether a voice flow put back the handler it found.
void sentinelHandler(void*, cmcCloneResult*) {}

class VoiceCloneTest : public ::testing::Test {
protected:
    // timers_ takes clock_, and memoryHost_ binds to host_.document; both depend on these members
    // being declared in that order below.
    VoiceCloneTest() : timers_(clock_), memoryHost_(host_.document)
    {
        // Clock, timers and event manager go in before the manager and the flows are built, and
        // the destructor removes them only after those are gone.
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        // A box with only an OK button is answered OK without using the queue. Any other box takes
        // the next queued answer, or OK when the queue is empty. Every box is recorded.
        previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) {
            boxes_.push_back(box);
            if (box.buttons == platform::Buttons::Ok)
                return platform::Answer::Ok;
            platform::Answer a = answers_.empty() ? platform::Answer::Ok : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            return a;
        });
        // The manager owns the device; device_ keeps a plain pointer so that tests can inspect the
        // frames sent.
        auto device = std::make_unique<ScriptedDevice>();
        device_ = device.get();
        man_ = std::make_unique<indCloneMan>([] { return 4; }, std::move(device));
        receiver_ = std::make_unique<FakeReceiver>(*device_);
        receiver_->e1Body = infoWithTracks({std::begin(kEnds), std::end(kEnds)});
        receiver_->storeWrites = true;
        // Eight sectors, each byte sector * 16 + i % 7. Byte 515 is in sector 1 and holds 16 + 4 =
        // 20, so a read's bytes show which sector they came from.
        receiver_->voice.resize(8 * 512);
        for (size_t i = 0; i < receiver_->voice.size(); ++i)
            receiver_->voice[i] = uint8_t(i / 512 * 16 + i % 7);
        std::memcpy(receiver_->memory.data() + 0x7730, kSignature, 16);
        writeFiveTracksInto(receiver_->memory);
        memoryFlows_ = std::make_unique<indMemoryClone>(*man_, memoryHost_);
        voiceFlows_ = std::make_unique<indVoiceClone>(*man_, host_);
        // The sentinel goes in after both flows are built, so ExpectHandlerRestored compares
        // against it.
        man_->SetReadHandler(&sentinelHandler, this);
    }
    ~VoiceCloneTest() override
    {
        // Teardown runs in reverse order of construction. Both flows were built on the manager, so
        // they go before it, and the previous message handler comes back before the platform
        // services are cleared.
        voiceFlows_.reset();
        memoryFlows_.reset();
        man_.reset();
        platform::setMessageHandler(std::move(previous_));
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Copies only the 98 bytes from 0x729F to 0x7300 of a freshly built five-track document into
    // the receiver memory, leaving the signature at 0x7730 in place. It then sets the byte at
    // 0x7667, which the packing test reads as the voice flag.
    static void writeFiveTracksInto(std::vector<uint8_t>& memory)
    {
        cmcEeprom image;
        image.SetSize(kImageSize);
        writeFiveTracks(image);
        std::copy(image.Data() + 0x729F, image.Data() + 0x7301, memory.begin() + 0x729F);
        memory[0x7667] = 1;
    }

    void Run()
    {
        // Steps the manual timers one unit at a time until the manager goes idle, capped at 60000
        // steps. It then adds 100 more so that trailing timers fire before the idle check.
        for (int i = 0; i < 60000 && man_->IsBusy(); ++i)
            timers_.advance(1);
        timers_.advance(100);
        EXPECT_FALSE(man_->IsBusy());
    }

    void ExpectHandlerRestored()
    {
        auto [handler, context] = man_->ReadHandler();
        EXPECT_EQ(handler, &sentinelHandler);
        EXPECT_EQ(context, this);
    }

    platform::ManualClock clock_{30000};
    platform::ManualTimerService timers_;
    std::unique_ptr<cmcEvMan> events_;
    testsupport::ScopedTexts texts_;
    std::vector<platform::MessageRequest> boxes_;
    std::deque<platform::Answer> answers_;
    platform::MessageHandler previous_;
    ScriptedDevice* device_ = nullptr;
    std::unique_ptr<indCloneMan> man_;
    std::unique_ptr<FakeReceiver> receiver_;
    VoiceHost host_;
    MemoryHost memoryHost_;
    std::unique_ptr<indMemoryClone> memoryFlows_;
    std::unique_ptr<indVoiceClone> voiceFlows_;
};

} // namespace

TEST(VoiceRanges, TracksTwoAndFourOfFiveAreWrittenBackToBackWithATableOfTwo)
{
    indVoiceMemory voice;
    for (int32_t a = 0; a < 7 * 512; ++a)
        voice.Image().SetByte(a, uint8_t(a / 512 + 1)); // each sector knows its number
    cmcEeprom memory;
    memory.SetSize(kImageSize);
    writeFiveTracks(memory);
    VoiceEnds ends = voiceclone::EndsOf(memory);

    std::vector<cmcCloneRange> ranges;
    cmcEeprom packed;
    // Track indexes 1 and 3 are sectors 1-2 and 4-5 of the image. Packing puts them at sectors 0-1
    // and 2-3 and rewrites the table as two tracks ending at 2 and 4.
    indVoiceClone::PackWrite(voice, memory, ends, {1, 3}, ranges, packed);

    // There are two sound ranges from 0x10000000, then three ranges covering 0x729F up to the end
    // of the signature at 0x773F, then a sixth range whose first is past its last.
    ASSERT_EQ(ranges.size(), 6u);
    EXPECT_EQ(ranges[0].first, 0x10000000);
    EXPECT_EQ(ranges[0].last, 0x10000000 + 2 * 512 - 1);
    EXPECT_EQ(ranges[1].first, 0x10000000 + 2 * 512);
    EXPECT_EQ(ranges[1].last, 0x10000000 + 4 * 512 - 1);
    EXPECT_EQ(ranges[2].first, 0x729F);
    EXPECT_EQ(ranges[4].last, 0x773F);
    EXPECT_GT(ranges[5].first, ranges[5].last);
    // Sound is 4 * 512 = 2048 bytes, followed by the 98-byte table, the one voice-flag byte and
    // the 16 signature bytes: 2163 bytes in all, with the table at offset 2048.
    ASSERT_EQ(packed.GetSize(), 4 * 512 + 98 + 1 + 16);
    // Track 2 is sectors 1-2 of the image, track 4 sectors 4-5.
    EXPECT_EQ(packed.GetByte(0), 2);
    EXPECT_EQ(packed.GetByte(1023), 3);
    EXPECT_EQ(packed.GetByte(1024), 5);
    EXPECT_EQ(packed.GetByte(2047), 6);

    // Puts the packed table back at 0x729F in a blank image so that the VoiceTrack readers can
    // check it.
    cmcEeprom sent;
    sent.SetSize(kImageSize);
    sent.Write(0x729F, packed.Data() + 2048, 98);
    EXPECT_EQ(VoiceTrackCount(sent), 2);
    EXPECT_EQ(VoiceTrackEnd(sent, 0), 2);
    EXPECT_EQ(VoiceTrackEnd(sent, 1), 4);
    // Qualities follow their tracks: index 1 had 1 % 3 = 1 and index 3 had 3 % 3 = 0.
    EXPECT_EQ(VoiceTrackQuality(sent, 0), 1);
    EXPECT_EQ(VoiceTrackQuality(sent, 1), 0);
    EXPECT_EQ(packed.GetByte(2048 + 98), 1); // the voice flag
    // The document's own table is untouched.
    EXPECT_EQ(VoiceTrackCount(memory), 5);
}

TEST_F(VoiceCloneTest, ReadTakesTheChosenTracksAndPutsTheMemoryReadHandlerBack)
{
    // Indexes 1 and 3 are the receiver's second and fourth tracks.
    host_.choice = {1, 3};
    ASSERT_TRUE(voiceFlows_->Read());
    Run();
    ASSERT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::Done});
    // There is one offer, of the five tracks in the information reply.
    EXPECT_EQ(host_.offered, std::vector<int>{5});
    EXPECT_TRUE(boxes_.empty());
    // The receiver's sectors 1-2 and 4-5, back to back.
    for (int32_t a = 0; a < 2048; ++a) {
        // This is the receiver's fill formula with i = sector * 512 + a % 512. At a = 1024 the
        // sector is 4 and the byte is 64 + 2048 % 7 = 68.
        int32_t sector = a < 1024 ? 1 + a / 512 : 4 + (a - 1024) / 512;
        ASSERT_EQ(host_.voice.Image().GetByte(a), uint8_t(sector * 16 + (sector * 512 + a % 512) % 7)) << a;
    }
    // Past the two tracks the image stays erased.
    EXPECT_EQ(host_.voice.Image().GetByte(2048), 0xFF);
    EXPECT_EQ(VoiceTrackCount(host_.document), 2);
    EXPECT_EQ(VoiceTrackEnd(host_.document, 1), 4);
    // A track read from the receiver has no file name, and its quality comes from the receiver's
    // table.
    EXPECT_EQ(host_.voice.Slots()[0].name, "");
    EXPECT_EQ(host_.voice.Slots()[0].quality, 1);
    EXPECT_EQ(host_.voice.Slots()[1].size, 1024u);
    EXPECT_EQ(host_.voice.Slots()[2].size, 0u);
    ExpectHandlerRestored();

    // A memory read afterwards still refuses an image without the format signature.
    std::memset(receiver_->memory.data() + 0x7730, 0, 16);
    ASSERT_TRUE(memoryFlows_->Read());
    Run();
    EXPECT_EQ(memoryHost_.outcomes, std::vector<indMemoryCloneHost::Outcome>{indMemoryCloneHost::Outcome::CloneFailed});
    // The failed memory read leaves the two-track table that the voice read wrote.
    EXPECT_EQ(VoiceTrackCount(host_.document), 2);
}

TEST_F(VoiceCloneTest, ACancelledOrFailedReadChangesNothing)
{
    writeFiveTracks(host_.document);
    // Marks byte 0 so that the end of the test can show no read replaced the image.
    host_.voice.Image().SetByte(0, 0x42);
    // Track 1 of five unsaved: Cancel at the question ends it before anything is sent.
    answers_ = {platform::Answer::Cancel};
    EXPECT_FALSE(voiceFlows_->Read());
    EXPECT_EQ(boxes_.at(0).text, "Save Track1 ?");
    EXPECT_TRUE(device_->frames.empty());

    // No, No, ... then nothing chosen; then a receiver that goes silent in the read.
    answers_.clear();
    // Five No answers are queued before each read, one for each track the document's table lists,
    // so each read starts without saving.
    for (int i = 0; i < 5; ++i)
        answers_.push_back(platform::Answer::No);
    // host_.choice is still empty here, so this read ends Cancelled after the track question.
    ASSERT_TRUE(voiceFlows_->Read());
    Run();
    for (int i = 0; i < 5; ++i)
        answers_.push_back(platform::Answer::No);
    host_.choice = {0};
    // The data of every reply is replaced by an empty string, and this read ends CloneFailed.
    receiver_->bendData = [](int index, const std::string&) { return std::optional<std::string>(""); };
    ASSERT_TRUE(voiceFlows_->Read());
    Run();
    // Cancelled in the middle of the sound data: no message, and the receiver was told to stop.
    for (int i = 0; i < 5; ++i)
        answers_.push_back(platform::Answer::No);
    host_.choice = {0, 1, 2, 3, 4};
    receiver_->bendData = nullptr;
    EXPECT_FALSE(voiceFlows_->Cancel()) << "nothing runs";
    ASSERT_TRUE(voiceFlows_->Read());
    // Waits until some sound data has arrived, so the cancel lands during the transfer.
    for (int i = 0; i < 5000 && man_->Progress().done == 0; ++i)
        timers_.advance(1);
    ASSERT_TRUE(man_->CanCancel());
    size_t boxes = boxes_.size();
    EXPECT_TRUE(voiceFlows_->Cancel());
    Run();
    EXPECT_EQ(boxes_.size(), boxes);
    EXPECT_EQ(device_->frames.back().bytes.at(4), 0xE2);
    EXPECT_EQ(device_->frames.back().bytes.at(9), 'F') << "the closing request";

    // There is one outcome per started read: the empty choice, the broken replies and the cancel
    // during the transfer.
    EXPECT_EQ(host_.outcomes, (std::vector<Outcome>{Outcome::Cancelled, Outcome::CloneFailed, Outcome::Cancelled}));
    EXPECT_EQ(host_.voice.Image().GetByte(0), 0x42);
    EXPECT_EQ(host_.voice.Image().GetByte(1), 0xFF);
    EXPECT_EQ(VoiceTrackCount(host_.document), 5);
    // Quality 255 marks an empty slot, the same as before any read.
    EXPECT_EQ(host_.voice.Slots()[0].quality, 255);
    ExpectHandlerRestored();
}

TEST_F(VoiceCloneTest, WriteSendsTheChosenTracksFromSectorZero)
{
    writeFiveTracks(host_.document);
    // Each byte of the host image is 0x80 plus its sector number, so the bytes sent tell where
    // they came from.
    for (int32_t a = 0; a < 7 * 512; ++a)
        host_.voice.Image().SetByte(a, uint8_t(0x80 + a / 512));
    // Zeroed so that anything the write does not reach reads 0.
    std::fill(receiver_->voice.begin(), receiver_->voice.end(), 0);
    host_.choice = {1, 3};
    // The single Ok answers the write confirmation.
    answers_ = {platform::Answer::Ok};
    ASSERT_TRUE(voiceFlows_->Write());
    Run();
    ASSERT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::Done});
    EXPECT_EQ(boxes_.front().text, "Write to receiver. Are you sure?");
    for (int32_t a = 0; a < 2048; ++a)
        ASSERT_EQ(receiver_->voice[size_t(a)], uint8_t(0x80 + (a < 1024 ? 1 + a / 512 : 4 + (a - 1024) / 512))) << a;
    EXPECT_EQ(receiver_->voice[2048], 0);
    // Table entries are three bytes each from 0x72A1: two end bytes, low byte first, then a
    // quality byte. 0x72A7 is the low byte of the unused third entry.
    EXPECT_EQ(receiver_->memory[0x72A1], 2); // track 0 ends at sector 2
    EXPECT_EQ(receiver_->memory[0x72A4], 4);
    EXPECT_EQ(receiver_->memory[0x72A7], 0xFF);
    EXPECT_EQ(VoiceTrackCount(host_.document), 5); // the document keeps its table
    ExpectHandlerRestored();
}
