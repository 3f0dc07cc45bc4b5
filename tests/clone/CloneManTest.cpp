// The clone manager in-process: a scripted receiver on the manual clock, the real text store,
// events and message boxes recorded in one log so that their order shows.
#include "clone/indCloneMan.h"
#include "base/cmcEvMan.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"
#include "platform/Timers.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>

using namespace clonetest;

namespace {

// What the progress window was told.
class RecordingProgress final : public cmcCloneProgress {
public:
    // RecordingProgress writes into the fixture's log, so its open and close lines fall in the
    // same order as events, boxes and finish callbacks. The log must outlive it, which holds
    // because log_ is declared before progress_ in the fixture.
    explicit RecordingProgress(std::vector<std::string>& log) : log_(log) {}
    // Keeps the options it was opened with, so a test can later check whether the window is timed
    // and can call its cancel callback as the Cancel button would.
    void Open(const std::string& caption, const std::string& phase, const Options& opened) override
    {
        log_.push_back("open " + caption + ": " + phase);
        shown = true;
        options = opened;
    }
    // Updates go into states only, not into the log, so the many progress updates do not disturb
    // the order checks on log_.
    void Update(const State& state) override { states.push_back(state); }
    void Close() override
    {
        log_.push_back("close");
        shown = false;
    }
    bool shown = false;
    Options options;
    std::vector<State> states;

private:
    std::vector<std::string>& log_;
};

class CloneManTest : public ::testing::Test {
protected:
    // The manual clock and timers are installed before the manager is built, and the global event
    // manager is set before it too. The message handler records every box and answers from
    // answers_ front first, falling back to Ok when the queue is empty; the handler it replaces is
    // kept in previous_ for the destructor.
    CloneManTest() : timers_(clock_), progress_(log_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        events_->Register(&CloneManTest::OnEvent, this);
        previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) {
            boxes_.push_back(box);
            log_.push_back("box");
            if (answers_.empty())
                return platform::Answer::Ok;
            platform::Answer answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        // The manager owns the device through the unique_ptr; device_ is a raw pointer into it and
        // is only valid while man_ lives.
        auto device = std::make_unique<ScriptedDevice>();
        device_ = device.get();
        // The port number is fetched through this lambda, so a test may change port_ at any time
        // before starting an operation.
        man_ = std::make_unique<indCloneMan>([this] { return port_; }, std::move(device));
        man_->SetProgressWindow(&progress_);
        man_->SetModelWords(0x2699, 0);
        // No-op handlers are set so that Information and Read can succeed;
        // ReadAndInformationWithoutTheirHandlersFail clears them and gets codes 11 and 8 instead.
        man_->SetInformationHandler([](void*, cmcCloneResult*) {}, nullptr);
        man_->SetReadHandler([](void*, cmcCloneResult*) {}, nullptr);
        // The receiver hooks the same device's onFrame, so every frame the manager sends is
        // answered from its memory.
        receiver_ = std::make_unique<FakeReceiver>(*device_);
    }
    ~CloneManTest() override
    {
        // The manager is destroyed while the event manager, timers and clock are still installed;
        // the globals are then taken down in the reverse order of setup.
        testsupport::ClearSettings();
        man_.reset();
        platform::setMessageHandler(std::move(previous_));
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Only ids 36, 37 and 38 are logged; for 37 value1 is appended, which these tests see as 37:1
    // after a success and 37:0 after a failure.
    static void OnEvent(void* context, const cmcEvent& e)
    {
        auto* self = static_cast<CloneManTest*>(context);
        if (e.id == 36 || e.id == 38)
            self->log_.push_back(std::to_string(e.id));
        else if (e.id == 37)
            self->log_.push_back("37:" + std::to_string(e.value1));
    }
    // Logs the result code and also keeps it in code_ for tests that check only the outcome.
    static void Finished(void* context, cmcCloneResult* r)
    {
        auto* self = static_cast<CloneManTest*>(context);
        self->log_.push_back("finish " + std::to_string(r->code));
        self->code_ = r->code;
    }

    // Steps the manual timers one millisecond at a time while the manager is busy, at most limitMs
    // steps, then 100 ms more so that work queued just after the end also runs. For example, an
    // operation that ends after 250 steps returns with 350 ms advanced.
    void Run(int limitMs = 20000)
    {
        for (int i = 0; i < limitMs && man_->IsBusy(); ++i)
            timers_.advance(1);
        timers_.advance(100);
    }

    platform::ManualClock clock_{20000};
    platform::ManualTimerService timers_;
    std::unique_ptr<cmcEvMan> events_;
    std::vector<std::string> log_;
    RecordingProgress progress_;
    std::vector<platform::MessageRequest> boxes_;
    std::deque<platform::Answer> answers_;
    platform::MessageHandler previous_;
    testsupport::ScopedTexts texts_;
    ScriptedDevice* device_ = nullptr;
    std::unique_ptr<indCloneMan> man_;
    std::unique_ptr<FakeReceiver> receiver_;
    // The default port 3 is what the tests expect as the device's lastPort and as "COM 3" in
    // messages.
    int port_ = 3;
    int code_ = -1;
};

} // namespace

TEST_F(CloneManTest, ComSettingOutsideTheRangeIsRefusedBeforeAnythingStarts)
{
    // Both 0 and 257 are refused synchronously: Information returns false, one Stop box is shown,
    // and no event or finish follows. The device is never opened even after a further second of
    // timers.
    for (int port : {0, 257}) {
        port_ = port;
        log_.clear();
        boxes_.clear();
        EXPECT_FALSE(man_->Information(&Finished, this));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, "Cannot access COM port.\n\nCheck the following:\n - The COM port settings.");
        EXPECT_EQ(boxes_[0].caption, "Pelrun");
        EXPECT_EQ(boxes_[0].icon, platform::Icon::Stop);
        EXPECT_EQ(log_, std::vector<std::string>{"box"}) << "no event, no finish";
        timers_.advance(1000);
        EXPECT_TRUE(device_->frames.empty());
        EXPECT_EQ(device_->opens, 0);
    }
}

TEST_F(CloneManTest, EveryCodeHasItsLineAndHints)
{
    // Each case lists indices into kHints. The expected text is the case's line, a blank line
    // before the first hint and a single newline between the others; a case with no hints, such as
    // 16, is the line alone.
    const std::string kHints[] = {"Check the following:",
                                  " - The COM port settings.",
                                  " - Cloning cable connections.",
                                  " - Receiver power is ON.",
                                  " - Appropriate cloning software for the receiver is being used.",
                                  " - The revision number of the receiver.",
                                  "The receiver cannot be programmed with the current setting.",
                                  "Please run the 'Initial Setup' again."};
    struct Case {
        int code;
        std::string line;
        std::vector<int> hints;
    } cases[] = {
        {1, "Cannot Clone.", {0, 1, 2, 3}},
        {2, "Cannot access COM 7.", {0, 1, 2, 3}},
        {3, "COM buffer overflow.", {0, 1, 2, 3}},
        {4, "Cannot access COM port.", {0, 1, 2, 3}},
        {5, "No answer from receiver.", {0, 1, 2, 3}},
        {6, "Illegal data.", {0, 1, 2, 3}},
        {7, "Data counter error.", {0, 1, 2, 3}},
        {8, "There is not enough data.", {0, 1, 2, 3}},
        {9, "Data overflow.", {0, 1, 2, 3}},
        {10, "Cannot write cloning data.", {0, 2, 3}},
        {11, "Illegal information.", {0, 1, 2, 3, 4, 5}},
        {12, "Illegal information.", {0, 1, 2, 3, 4, 5}},
        {13, "Receiver version does not match.", {6, 7}},
        {14, "Connected receiver is not compatible model.", {0, 4, 5}},
        {15, "Illegal data.", {0, 1, 2, 3}},
        {16, "Please update to the latest version.", {}},
        {17, "Cannot Clone.", {0, 1, 2, 3}},
        {42, "Cannot Clone.", {0, 1, 2, 3}},
    };
    // ErrorMessage is given port 7, so code 2 names "COM 7". Codes 17 and 42 get the same text as
    // code 1.
    for (const Case& c : cases) {
        std::string expected = c.line;
        for (size_t i = 0; i < c.hints.size(); ++i)
            expected += (i == 0 ? "\n\n" : "\n") + kHints[c.hints[i]];
        EXPECT_EQ(indCloneMan::ErrorMessage(c.code, 7), expected) << c.code;
    }
}

TEST_F(CloneManTest, InformationAnnouncesStartAndEndAndCallsBackLast)
{
    ASSERT_TRUE(man_->Information(&Finished, this));
    // While the first Information runs, a second call returns false and leaves the first
    // undisturbed.
    EXPECT_FALSE(man_->Information(&Finished, this)) << "a second operation is refused while one runs";
    Run();
    // Order on success: 36 first, then 38, then 37 with value 1, and the finish callback last.
    EXPECT_EQ(log_, (std::vector<std::string>{"36", "38", "37:1", "finish 0"})) << "no progress window for information";
    // As configured before every operation.
    EXPECT_EQ(device_->lastPort, 3);
    EXPECT_EQ(device_->line.baud, 921600u);
}

TEST_F(CloneManTest, AFailureIsShownBeforeTheEventsAndTheFinishCallbackStillRuns)
{
    // A silent receiver drops every frame, so the operation ends with code 5, "No answer from
    // receiver.". Its box comes after 36 and before 38.
    receiver_->silent = true;
    ASSERT_TRUE(man_->Information(&Finished, this));
    Run();
    EXPECT_EQ(log_, (std::vector<std::string>{"36", "box", "38", "37:0", "finish 5"}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, indCloneMan::ErrorMessage(5, 3));
    EXPECT_EQ(boxes_[0].icon, platform::Icon::Stop);

    // A failed read: its finish callback gets the code; the note goes under the message once.
    log_.clear();
    receiver_->silent = false;
    // Frame index 2 of range 0x00 to 0xFF covers addresses 0x40 to 0x5F. Its last two hex
    // characters, the checksum, become "XX", so the read fails with code 6, "Illegal data.".
    receiver_->bendData = [](int i, const std::string& t) -> std::optional<std::string> {
        return i == 2 ? t.substr(0, t.size() - 2) + "XX" : std::optional<std::string>();
    };
    // A range whose first address is above its last, here {1, 0}, ends each range list.
    static const cmcCloneRange ranges[] = {{0x0000, 0x00FF}, {1, 0}};
    man_->SetImageSize(0x100);
    man_->SetErrorNote("Nothing was written.");
    ASSERT_TRUE(man_->Read(ranges, &Finished, this, indCloneMan::Phase::Backup));
    Run();
    // A read opens the progress window with the Backup phase. The error box shows while it is
    // still open, and it closes between 38 and 37.
    EXPECT_EQ(log_, (std::vector<std::string>{"open Cloning: Backing up the receiver's memory", "box", "38", "close",
                                              "37:0", "finish 6"}));
    EXPECT_EQ(boxes_.back().text, indCloneMan::ErrorMessage(6, 3) + "\n\nNothing was written.");
}

TEST_F(CloneManTest, ReadAndInformationWithoutTheirHandlersFail)
{
    // With both handlers cleared, Information finishes with code 11 and Read with code 8. The
    // return values are not checked, only the codes the finish callback receives.
    man_->SetInformationHandler(nullptr, nullptr);
    man_->SetReadHandler(nullptr, nullptr);
    man_->Information(&Finished, this);
    Run();
    EXPECT_EQ(code_, 11);
    static const cmcCloneRange ranges[] = {{0x0000, 0x001F}, {1, 0}};
    man_->SetImageSize(0x20);
    man_->Read(ranges, &Finished, this);
    Run();
    EXPECT_EQ(code_, 8);
}

TEST_F(CloneManTest, TheBarFillsThirtyThreeParts)
{
    struct Case {
        uint64_t done, total;
        int filled;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {0, 100, 0}, {3, 100, 0}, {4, 100, 1}, {50, 100, 16}, {99, 100, 32}, {100, 100, 33}};
    for (const Case& c : cases)
        EXPECT_EQ(cloneprogress::Filled(c.done, c.total), c.filled) << c.done << "/" << c.total;
    EXPECT_EQ(cloneprogress::Segment(0, 256).first, 0);
    EXPECT_EQ(cloneprogress::Segment(0, 256).last, 6);
    EXPECT_EQ(cloneprogress::Segment(31, 256).first, 248);
    EXPECT_EQ(cloneprogress::Segment(31, 256).last, 254);

    // A read of nothing keeps the bar empty all the way.
    static const cmcCloneRange none[] = {{1, 0}};
    man_->SetImageSize(1);
    ASSERT_TRUE(man_->Read(none, &Finished, this));
    Run();
    ASSERT_FALSE(progress_.states.empty());
    for (const auto& s : progress_.states)
        EXPECT_EQ(s.filled, 0);

    // A write fills it as the data goes out, and the window closes at the end.
    progress_.states.clear();
    // A 4 KiB write shows the window as soon as Write returns. It must start at 0, end at 33 with
    // total 0x1000, never move backwards, and be closed again after Run.
    static const cmcCloneRange ranges[] = {{0x0000, 0x0FFF}, {1, 0}};
    cmcEeprom image;
    image.SetSize(0x1000);
    man_->SetImageSize(0x1000);
    ASSERT_TRUE(man_->Write(image, ranges, &Finished, this));
    EXPECT_TRUE(progress_.shown);
    Run();
    EXPECT_EQ(code_, 0);
    EXPECT_FALSE(progress_.shown);
    ASSERT_GT(progress_.states.size(), 5u);
    EXPECT_EQ(progress_.states.front().filled, 0);
    EXPECT_EQ(progress_.states.back().filled, 33);
    EXPECT_EQ(progress_.states.back().total, 0x1000u);
    for (size_t i = 1; i < progress_.states.size(); ++i)
        EXPECT_GE(progress_.states[i].filled, progress_.states[i - 1].filled);
}

TEST_F(CloneManTest, VoiceTransfersShowTheTimeRemainingAndOnlyTheyMayBeCancelled)
{
    // A memory read: no time, no Cancel.
    static const cmcCloneRange map[] = {{0x0000, 0x00FF}, {1, 0}};
    man_->SetImageSize(0x100);
    ASSERT_TRUE(man_->Read(map, &Finished, this));
    // A memory read is neither timed nor cancellable: the options hold no cancel callback, and
    // CanCancel and Cancel both return false. Every update's remaining text stays empty.
    EXPECT_FALSE(progress_.options.timed);
    EXPECT_FALSE(progress_.options.cancel);
    EXPECT_FALSE(man_->CanCancel());
    EXPECT_FALSE(man_->Cancel());
    Run();
    EXPECT_EQ(code_, 0);
    for (const auto& s : progress_.states)
        EXPECT_EQ(s.remaining, "");

    // A voice write of 32 KiB: about two seconds at five frames per tick.
    static const cmcCloneRange voice[] = {{0x10000000, 0x10007FFF}, {1, 0}};
    cmcEeprom image;
    image.SetSize(0x8000);
    man_->SetImageSize(0x8000);
    progress_.states.clear();
    ASSERT_TRUE(man_->Write(image, voice, &Finished, this, indCloneMan::Phase::VoiceWrite));
    EXPECT_EQ(log_.back(), "open Cloning: Writing sound data to the receiver");
    EXPECT_TRUE(progress_.options.timed);
    ASSERT_TRUE(progress_.options.cancel);
    EXPECT_EQ(progress_.states.back().remaining, "Time remaining: estimating...");
    // Advances until half of the 0x8000 bytes are done, then 30 ms more so an update carrying the
    // new estimate arrives. The remaining time must read one or two seconds.
    for (int i = 0; i < 20000 && man_->Progress().done < 0x4000; ++i)
        timers_.advance(1);
    timers_.advance(30);
    // Half done after a bit more than a second of data: about as long again to go.
    std::smatch time;
    std::string remaining = progress_.states.back().remaining;
    ASSERT_TRUE(std::regex_match(remaining, time, std::regex("Time remaining: 0:00:0([0-9])"))) << remaining;
    EXPECT_GE(std::stoi(time[1]), 1);
    EXPECT_LE(std::stoi(time[1]), 2);

    // The Cancel button asks first; "Cancel" lets the write go on, "OK" stops it between frames.
    boxes_.clear();
    answers_ = {platform::Answer::Cancel};
    // The cancel callback returns false when the box is answered Cancel. The write is still busy
    // 100 ms later.
    EXPECT_FALSE(progress_.options.cancel());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Stop writing to the receiver?\nThe receiver's sound memory will be left incomplete.");
    EXPECT_EQ(boxes_[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(boxes_[0].defaultButton, platform::Answer::Cancel);
    timers_.advance(100);
    EXPECT_TRUE(man_->IsBusy());
    answers_ = {platform::Answer::Ok};
    log_.clear();
    // Answered OK, the callback returns true and the write ends with code 18. The only box is the
    // confirmation, with no error message, and no end-of-data frame reaches the receiver.
    EXPECT_TRUE(progress_.options.cancel());
    Run();
    EXPECT_EQ(log_, (std::vector<std::string>{"box", "38", "close", "37:0", "finish 18"})) << "no error message";
    EXPECT_TRUE(receiver_->writeEnd.empty()) << "no end-of-data frame";
    EXPECT_FALSE(man_->CanCancel());

    // Afterwards the port opens again as usual.
    ASSERT_TRUE(man_->Information(&Finished, this));
    Run();
    EXPECT_EQ(code_, 0);
}

TEST_F(CloneManTest, APortThatCannotBeOpenedIsNamedWithTheReason)
{
    // COM3 is mapped to a device path in the user settings. Each open failure adds its own hint,
    // after a blank line, to code 2's message. The message still names the port number, the first
    // 21 characters being "Cannot access COM 3." and a newline.
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM3", "/dev/ttyCABLE");
    struct Case {
        platform::SerialFailure failure;
        std::string reason;
        std::string hint;
    } cases[] = {
        {platform::SerialFailure::Permission, "Permission denied",
         "/dev/ttyCABLE: permission denied. Add your user to the 'dialout' group (sudo usermod -aG dialout $USER), "
         "then log out and in again."},
        {platform::SerialFailure::Busy, "Device or resource busy",
         "/dev/ttyCABLE is in use by another program, perhaps ModemManager or brltty. Close that program or remove it."},
        {platform::SerialFailure::Missing, "No such file or directory",
         "/dev/ttyCABLE does not exist. Check that the cloning cable is plugged in and that the COM port number is "
         "right."},
        {platform::SerialFailure::Other, "Input/output error", "/dev/ttyCABLE: Input/output error."},
    };
    device_->failOpen = true;
    for (const Case& c : cases) {
        device_->openFailure = c.failure;
        device_->openReason = c.reason;
        boxes_.clear();
        man_->Information(&Finished, this);
        Run();
        EXPECT_EQ(code_, 2);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, indCloneMan::ErrorMessage(2, 3) + "\n\n" + c.hint);
        EXPECT_EQ(boxes_[0].text.substr(0, 21), "Cannot access COM 3.\n");
    }
}

// The system's own device: a missing device is named and the cable suspected.
TEST(CloneManDevice, AMissingDeviceIsReportedAsSuch)
{
    // Here no scripted device is passed, so the manager uses the system's serial device. COM9 maps
    // to a path under the temporary root that does not exist, and after a failed open PortHint(9)
    // names that path with the missing-device hint.
    testsupport::ScopedTexts texts;
    cmcEvMan events;
    SetEvMan(&events);
    std::string path = testsupport::TempRoot() + "/no-such-tty";
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM9", path);
    indCloneMan man([] { return 9; });
    man.Driver().Comm().Open(9, indCloneMan::kPortSettings);
    EXPECT_EQ(man.PortHint(9), path + " does not exist. Check that the cloning cable is plugged in and that the COM "
                                      "port number is right.");
    SetEvMan(nullptr);
    testsupport::ClearSettings();
}
