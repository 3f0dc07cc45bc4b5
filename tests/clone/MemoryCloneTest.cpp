// The memory clone commands in-process: a scripted receiver on the manual clock, a host that
// records what the flows asked of it, message boxes answered from a queue.
#include "clone/CloneBackup.h"
#include "clone/CloneRanges.h"
#include "clone/WriteCopy.h"
#include "clone/indMemoryClone.h"
#include "base/cmcEvMan.h"
#include "image/CloneMap.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "platform/Timers.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"
#include "tests/support/Texts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>

using namespace clonetest;
using Outcome = indMemoryCloneHost::Outcome;

namespace {

// Size given to the host's document and to the copy in the table test; the fill loop in the
// fixture and the check of the bytes above 0x7740 both run up to it.
constexpr int32_t kImageSize = 38185;
// Sixteen characters, copied without the terminator to 0x7730 in both the receiver and the
// document. A read checks for them, and changing the last one, at 0x773F, makes the read fail.
const char kSignature[] = "FerxCloneFormat3";

// Stands in for the program side of a flow. It keeps the name of each callback in calls, in order,
// so tests can compare the whole sequence. It answers the flow's questions from public fields that
// each test sets before starting a command.
class RecordingHost final : public indMemoryCloneHost {
public:
    RecordingHost() { document.SetSize(kImageSize); }

    cmcEeprom& Document() override { return document; }
    bool MayReplaceDocument() override { return mayReplace; }
    void CommitEdit() override { calls.push_back("commit"); }
    std::optional<int> RequiredDestination() override { return required; }
    void TakeReceiverOptions(const indReceiverInfo&) override { calls.push_back("options"); }
    // Tests use the pair so that a nonzero first value stops a write with the error box, while a
    // nonzero second value only adds the warning text to the confirmation.
    std::pair<int, int> CheckMarks() override
    {
        calls.push_back("marks");
        return marks;
    }
    void StoreModel() override { calls.push_back("store"); }
    // Every byte of the document holds its address times 11, so byte 5 would be 55 (0x37). Finding
    // 0x5A in the receiver proves the write sent this prepared copy, not the document.
    void PrepareWriteCopy(cmcEeprom& copy) override
    {
        calls.push_back("prepare");
        copy.SetByte(5, 0x5A); // what the receiver gets differs from the document
    }
    void DocumentRead() override { calls.push_back("read"); }
    void WriteDone() override { calls.push_back("written"); }
    void InformationRead(const indReceiverInfo&) override { calls.push_back("information"); }
    bool BackupBeforeWrite() override { return backup; }
    bool VerifyAfterWrite() override { return verify; }
    // Outcomes build up over a test; the loop of cases reads only back().
    void Finished(Command, Outcome o) override
    {
        outcomes.push_back(o);
        calls.push_back("finished");
    }

    cmcEeprom document;
    bool mayReplace = true;
    // Matches the destination of InfoBody(2), so a default Information or Write passes the
    // destination check. std::nullopt accepts any destination, and 16 requires one the answer does
    // not give.
    std::optional<int> required = 2;
    std::pair<int, int> marks{0, 0};
    bool backup = false;
    bool verify = false;
    std::vector<std::string> calls;
    std::vector<Outcome> outcomes;
};

class MemoryCloneTest : public ::testing::Test {
protected:
    // The manual clock and timer service are installed before anything that schedules work is
    // built, so every delay in the flows runs only when a test advances time.
    MemoryCloneTest() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        // A box with only an Ok button is answered Ok and uses up no queued answer. Other boxes
        // take the next queued answer, or Ok when the queue is empty, so a confirmed write needs
        // no setup. The frame count at each box lets a test tell how far the traffic had got when
        // the question came.
        previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) {
            boxes_.push_back(box);
            framesAtBox_.push_back(device_->frames.size());
            if (box.buttons == platform::Buttons::Ok)
                return platform::Answer::Ok;
            platform::Answer a = answers_.empty() ? platform::Answer::Ok : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            return a;
        });
        // The raw pointer is kept before ownership moves to the manager, so the fixture and the
        // fake receiver can still reach the device that the manager now holds.
        auto device = std::make_unique<ScriptedDevice>();
        device_ = device.get();
        // The same 4 is passed to indCloneMan::ErrorMessage in the expected texts, so the messages
        // compared match what the manager shows.
        man_ = std::make_unique<indCloneMan>([] { return 4; }, std::move(device));
        receiver_ = std::make_unique<FakeReceiver>(*device_);
        receiver_->e1Body = InfoBody(2);
        receiver_->storeWrites = true;
        // The receiver's memory gets the signature too; without it every read through the fixture
        // would fail the signature check.
        std::memcpy(receiver_->memory.data() + 0x7730, kSignature, 16);
        flows_ = std::make_unique<indMemoryClone>(*man_, host_);
        // Fills the document with address times 11, truncated to a byte, so each sent byte can be
        // traced. For example, byte 6 is 66.
        for (int32_t a = 0; a < kImageSize; ++a)
            host_.document.SetByte(a, uint8_t(a * 11));
        host_.document.Write(0x7730, reinterpret_cast<const uint8_t*>(kSignature), 16);
        // Clears tables and backups left by an earlier test, since WriteTable and the backup flows
        // both write under this folder.
        QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
    }
    // Teardown runs in reverse: the flows go before the manager they refer to, the manager before
    // the event manager and timers it may use, and the previous message handler comes back before
    // the clock is removed.
    ~MemoryCloneTest() override
    {
        flows_.reset();
        man_.reset();
        platform::setMessageHandler(std::move(previous_));
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
        QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
    }

    // Each step moves time by 1 ms, so a timer never fires later than it would in real time. The
    // extra 100 ms lets anything due just after the manager goes idle run before the checks.
    void Run(int limitMs = 60000)
    {
        // A flow chains its operations from finish callbacks: the manager is busy until it ends.
        for (int i = 0; i < limitMs && man_->IsBusy(); ++i)
            timers_.advance(1);
        timers_.advance(100);
        EXPECT_FALSE(man_->IsBusy());
    }

    // The commands the host sent, in order, one letter each run of data frames.
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const auto& f : device_->frames) {
            // Skips the leading 0xFE bytes however many there are; the command is the second byte
            // after them. A frame too short for that counts as command 0.
            size_t i = 0;
            while (i < f.bytes.size() && f.bytes[i] == 0xFE)
                ++i;
            uint8_t command = i + 2 < f.bytes.size() ? f.bytes[i + 2] : 0;
            // Only repeats of 0xE4 are merged; each repeated frame of any other command stays. For
            // example, frames E0, E3, E4, E4, E4, E5 give E0, E3, E4, E5.
            if (out.empty() || out.back() != command || command != 0xE4)
                out.push_back(command);
        }
        return out;
    }
    // Looks only at the fifth byte, not past the 0xFE run as Commands does. Returns SIZE_MAX when
    // no frame matches, which tests use to show that a command was never sent.
    size_t FirstFrameOf(uint8_t command) const
    {
        for (size_t n = 0; n < device_->frames.size(); ++n)
            if (device_->frames[n].bytes.size() > 4 && device_->frames[n].bytes[4] == command)
                return n;
        return SIZE_MAX;
    }

    // Makes a file of size bytes of 0x11, with the four-character identifier at offset 2 and the
    // version at offset 6. A size other than 1024 lets a test check how a wrongly sized table is
    // reported.
    static void WriteTable(const char* name, const std::string& id, const std::string& version, size_t size = 1024)
    {
        std::string folder = platform::dataFolder() + "/tables";
        QDir().mkpath(QString::fromStdString(folder));
        std::string bytes(size, '\x11');
        bytes.replace(2, 4, id);
        bytes.replace(6, 4, version);
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }

    platform::ManualClock clock_{30000};
    platform::ManualTimerService timers_;
    std::unique_ptr<cmcEvMan> events_;
    testsupport::ScopedTexts texts_;
    std::vector<platform::MessageRequest> boxes_;
    std::vector<size_t> framesAtBox_;
    std::deque<platform::Answer> answers_;
    platform::MessageHandler previous_;
    ScriptedDevice* device_ = nullptr;
    std::unique_ptr<indCloneMan> man_;
    std::unique_ptr<FakeReceiver> receiver_;
    RecordingHost host_;
    std::unique_ptr<indMemoryClone> flows_;
};

} // namespace

TEST_F(MemoryCloneTest, TheInformationHandlerChecksModelBlockAndDestination)
{
    Bytes good = InfoBody(2, 3, "TBLA", "1.05", "Hello");
    // Each case gives the information answer, the destination the host requires, and the error
    // code expected, where 0 means success.
    struct Case {
        const char* name;
        Bytes body;
        std::optional<int> required;
        int code;
    } cases[] = {
        {"good", good, 2, 0},
        {"any destination during setup", InfoBody(7), std::nullopt, 0},
        {"another model", Cat({{0x26, 0x98}, Bytes(good.begin() + 2, good.end())}), 2, 11},
        {"another sub-code", Cat({{0x26, 0x99, 0x00, 0x02}, Bytes(good.begin() + 4, good.end())}), 2, 14},
        {"block too short", Bytes(good.begin(), good.end() - 2), 2, 11},
        {"block too long", Cat({good, Ascii("00")}), 2, 11},
        {"lowercase hex", Cat({Bytes(good.begin(), good.end() - 1), Ascii("f")}), 2, 11},
        {"another destination", InfoBody(3), 2, 13},
        {"no destination held", good, 16, 13},
    };
    // Outcomes and frames are not cleared between cases, so each check reads only the last outcome
    // and the boxes of this case.
    for (const Case& c : cases) {
        receiver_->e1Body = c.body;
        host_.required = c.required;
        host_.calls.clear();
        boxes_.clear();
        ASSERT_TRUE(flows_->Information()) << c.name;
        Run();
        // Any nonzero code ends the command as CloneFailed. The code itself shows only in the
        // single box's text.
        ASSERT_EQ(host_.outcomes.back(), c.code == 0 ? Outcome::Done : Outcome::CloneFailed) << c.name;
        if (c.code != 0) {
            ASSERT_EQ(boxes_.size(), 1u) << c.name;
            EXPECT_EQ(boxes_[0].text, indCloneMan::ErrorMessage(c.code, 4)) << c.name;
        }
    }
    // The block of the good answer, rebuilt to 91 bytes.
    receiver_->e1Body = good;
    host_.required = 2;
    host_.calls.clear();
    flows_->Information();
    Run();
    // Without a successful exchange ReceiverInfo would have nothing to give; the good answer was
    // just run again so the dereference has a value.
    const indReceiverInfo& info = *flows_->ReceiverInfo();
    EXPECT_EQ(info.Comment(), "Hello           ");
    EXPECT_EQ(info.Destination(), 2);
    EXPECT_TRUE(info.RxExpansion());
    EXPECT_TRUE(info.FccInhibit());
    EXPECT_EQ(info.TableId(), "TBLA");
    EXPECT_EQ(info.Firmware(), "1.05");
    // The three version digits of "1.05", without the dot, as the ASCII bytes '1', '0', '5', which
    // are 0x31, 0x30 and 0x35.
    EXPECT_EQ(info.VersionValue(), 0x313035u);
    EXPECT_EQ(info.VoiceTrackEnd(31), 0xFFFF);
    // On success the host gets the receiver options before the information callback, and Finished
    // comes last.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"options", "information", "finished"}));
}

TEST_F(MemoryCloneTest, ReadReplacesTheMapOfTheDocument)
{
    cmcEeprom before;
    // Kept so the bytes above 0x7740 can be compared after the read.
    before.Assign(host_.document);
    ASSERT_TRUE(flows_->Read());
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::Done});
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"options", "read", "finished"}));
    // Everything from 0 to 0x773F, the signature included, now equals the receiver's memory.
    EXPECT_EQ(std::memcmp(host_.document.Data(), receiver_->memory.data(), 0x7740), 0);
    EXPECT_EQ(std::memcmp(host_.document.Data() + 0x7740, before.Data() + 0x7740, kImageSize - 0x7740), 0)
        << "the program's own areas above the map stay";
    // One information frame, then the read's frames.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0xE0, 0xE2, 0xE2}));

    // Kept: nothing is asked of the receiver.
    host_.mayReplace = false;
    device_->frames.clear();
    EXPECT_FALSE(flows_->Read());
    timers_.advance(1000);
    EXPECT_TRUE(device_->frames.empty());
}

TEST_F(MemoryCloneTest, AReadWithoutTheFormatSignatureLeavesTheDocument)
{
    // Only the last of the sixteen signature bytes differs, which is enough for error 15 and for
    // the document to stay as it was.
    receiver_->memory[0x773F] = 'X';
    cmcEeprom before;
    before.Assign(host_.document);
    flows_->Read();
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::CloneFailed});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, indCloneMan::ErrorMessage(15, 4));
    EXPECT_TRUE(host_.document.IsSame(before));
}

TEST_F(MemoryCloneTest, AConfirmedWriteAsksTheReceiverAgainBeforeAnyData)
{
    // No errors and one warning, so the confirmation carries the warning line. With no queued
    // answer it is answered Ok.
    host_.marks = {0, 1};
    ASSERT_TRUE(flows_->Write());
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::Done});
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Setting warning is found.\nWrite to receiver. Are you sure?");
    EXPECT_EQ(boxes_[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(boxes_[0].icon, platform::Icon::Exclamation);
    // Exactly one frame had been sent when the question came; the second information exchange and
    // the data follow the answer.
    EXPECT_EQ(framesAtBox_[0], 1u) << "asked after the first information exchange";
    // Two information exchanges, one before the question and one after it, then the write's
    // commands, with the run of 0xE4 data frames merged into one.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0xE0, 0xE0, 0xE3, 0xE4, 0xE5}));
    EXPECT_EQ(boxes_[1].text, "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                              "the receiver under its new conditions.");
    EXPECT_EQ(boxes_[1].icon, platform::Icon::Information);
    // The marks are checked after each information exchange. The document is committed before
    // anything is sent, and the model is stored before the copy is prepared.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"commit", "options", "marks", "options", "marks", "store",
                                                     "prepare", "written", "finished"}));
    // What was sent: the prepared copy over the write list, the voice directory left out.
    EXPECT_EQ(flows_->WriteRanges(), cloneranges::kWrite);
    EXPECT_EQ(receiver_->memory[5], 0x5A);
    // A byte the host did not change arrives as the document's pattern, 6 times 11 = 66.
    EXPECT_EQ(receiver_->memory[6], uint8_t(6 * 11));
    EXPECT_NE(receiver_->memory[0x72A0], uint8_t(0x72A0 * 11)) << "the voice directory is not written";
    // Untouched receiver bytes keep the fake receiver's pattern of address times 7 plus 3, which
    // is how a range left out of the write shows.
    EXPECT_EQ(receiver_->memory[0x72A0], uint8_t(0x72A0 * 7 + 3));
}

TEST_F(MemoryCloneTest, ErrorsOrACancelStopAWriteBeforeAnythingIsSent)
{
    // Errors outweigh warnings. A nonzero first value gives the stop box and CheckFailed, with no
    // confirmation asked.
    host_.marks = {2, 5};
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes.back(), Outcome::CheckFailed);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Setting error is found.\nCheck the items that 'x' mark is displayed.");
    EXPECT_EQ(boxes_[0].icon, platform::Icon::Stop);

    host_.marks = {0, 0};
    boxes_.clear();
    // Used by the OkCancel confirmation, which ends the write as Cancelled.
    answers_.push_back(platform::Answer::Cancel);
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes.back(), Outcome::Cancelled);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Write to receiver. Are you sure?");
    // Frames were not cleared between the two attempts. Each sent one information frame and
    // nothing more, giving one 0xE0 for the error and one for the cancel.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0xE0, 0xE0}));
}

TEST_F(MemoryCloneTest, TheExtendedTableGoesOnlyToAnOlderReceiverWithItsIdentifier)
{
    // Table B on disk carries version 1.10 and table A carries 2.00. A receiver gets a table only
    // when its firmware is lower than the file's version.
    WriteTable("extended-table-b.bin", "TBLB", "1.10");
    WriteTable("extended-table-a.bin", "TBLA", "2.00");
    struct Case {
        uint8_t flags;
        const char* id;
        const char* firmware;
        bool sends;
    } cases[] = {
        {0, "TBLB", "1.05", true},  {0, "TBLB", "1.10", false}, {0, "TBLB", "1.11", false},
        {0, "TBLX", "1.05", false}, {0, "TBLB", "1x05", true},  {0, "TBLB", "105 ", true},
        {2, "TBLA", "1.10", true},  {2, "TBLB", "1.05", false}, {0, "TBLA", "1.05", false},
    };
    cmcEeprom copy;
    copy.SetSize(kImageSize);
    for (const Case& c : cases) {
        receiver_->e1Body = InfoBody(2, c.flags, c.id, c.firmware);
        flows_->Information();
        Run();
        const indReceiverInfo& info = *flows_->ReceiverInfo();
        imagedata::ExtendedTableBytes table = writecopy::ExtendedTableFor(info);
        // The table is put at 0x7800 in the copy, where SendsExtendedTable is asked to look for
        // it.
        copy.Write(0x7800, table.data(), 1024);
        EXPECT_EQ(writecopy::SendsExtendedTable(copy, info), c.sends) << c.id << " " << c.firmware;
    }
    // A version that is not d.dd counts as "000".
    receiver_->e1Body = InfoBody(2, 0, "TBLB", "v1.0");
    flows_->Information();
    Run();
    EXPECT_EQ(flows_->ReceiverInfo()->VersionValue(), indReceiverInfo::kUnreadableVersion);

    // Through a write: the table's bytes reach 0x7800 before the signature.
    receiver_->e1Body = InfoBody(2, 0, "TBLB", "1.05");
    device_->frames.clear();
    flows_->Write();
    Run();
    // With the table going, the write uses the range list that includes the table area.
    EXPECT_EQ(flows_->WriteRanges(), cloneranges::kWriteWithTable);
    EXPECT_EQ(std::string(receiver_->memory.begin() + 0x7802, receiver_->memory.begin() + 0x780A), "TBLB1.10");
    EXPECT_EQ(receiver_->memory[0x7BB5], 0x11);
    // The table area written ends at 0x7BB5: 0x7BB5 - 0x7800 + 1 = 950 of the file's 1024 bytes.
    // The next byte still holds the receiver's pattern.
    EXPECT_EQ(receiver_->memory[0x7BB6], uint8_t(0x7BB6 * 7 + 3)) << "only up to 0x7BB5";
}

TEST_F(MemoryCloneTest, ABuiltInTableNeverGoesAndAWrongSizedFileIsReported)
{
    // The built-in tables carry version 1.10 but a byte that no answer can hold at the
    // identifier's position, so a receiver never matches them.
    for (auto table : {imagedata::ExtendedTable::A, imagedata::ExtendedTable::B}) {
        const auto& bytes = imagedata::BuiltInExtendedTable(table);
        EXPECT_EQ(bytes[2], 0xFD) << "no information answer can carry this identifier";
        EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "1.10");
    }
    // A 1000-byte file is rejected, so the built-in table B is used and a single box names the
    // file.
    WriteTable("extended-table-b.bin", "TBLB", "1.10", 1000);
    receiver_->e1Body = InfoBody(2, 0, "TBLB", "1.05");
    flows_->Information();
    Run();
    imagedata::ExtendedTableBytes table = writecopy::ExtendedTableFor(*flows_->ReceiverInfo());
    EXPECT_EQ(table, imagedata::BuiltInExtendedTable(imagedata::ExtendedTable::B));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("tables/extended-table-b.bin is not 1024 bytes long."), std::string::npos)
        << boxes_[0].text;
}

TEST_F(MemoryCloneTest, AWriteIsBackedUpFirstAndReadBackAfterwards)
{
    host_.backup = true;
    host_.verify = true;
    // Taken before the write so the backup file can be compared with what the receiver held then.
    std::vector<uint8_t> before(receiver_->memory.begin(), receiver_->memory.begin() + 0x7740);
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::Done});
    // Information twice, the backup read, the write, the read back of the written ranges.
    std::vector<uint8_t> expected = {0xE0, 0xE0, 0xE2, 0xE2, 0xE3, 0xE4, 0xE5};
    // The walk stops at the terminating entry, whose first is greater than its last. Each range of
    // the write list is read back with one 0xE2, and one more 0xE2 follows.
    for (const cmcCloneRange* r = cloneranges::kWrite; r->first <= r->last; ++r)
        expected.push_back(0xE2);
    expected.push_back(0xE2);
    EXPECT_EQ(Commands(), expected);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                              "the receiver under its new conditions.\n\nThe data written was read back and verified.");

    // The backup holds the receiver's map from before the write, under the receiver's comment.
    std::string backup = flows_->LastBackup();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(backup.rfind(clonebackup::Folder() + "/", 0), 0u) << backup;
    // The file name ends with the receiver's comment with its trailing spaces dropped; "_Bench
    // unit.icf" is 15 characters.
    EXPECT_EQ(backup.substr(backup.size() - 15), "_Bench unit.icf");
    cmcEeprom saved;
    saved.SetSize(kImageSize);
    // ReadChecked returns 0 when the backup file loads into the image.
    ASSERT_EQ(clonemap::ReadChecked(backup, saved), 0);
    EXPECT_EQ(std::memcmp(saved.Data(), before.data(), before.size()), 0);
}

TEST_F(MemoryCloneTest, AFailedBackupWritesNothing)
{
    host_.backup = true;
    // Changes the last two characters of the data text at index 5, so the backup read fails with
    // error 6.
    receiver_->bendData = [](int i, const std::string& t) -> std::optional<std::string> {
        return i == 5 ? t.substr(0, t.size() - 2) + "XX" : std::optional<std::string>();
    };
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::BackupFailed});
    // A failed backup ends the command before any 0xE3 frame goes out.
    EXPECT_EQ(FirstFrameOf(0xE3), SIZE_MAX) << "nothing was written";
    // The first box is the write confirmation; the second gives the error.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, indCloneMan::ErrorMessage(6, 4) +
                                  "\n\nThe receiver's memory could not be backed up before writing.\n"
                                  "Nothing has been written to the receiver.");

    // A backup folder that cannot be made: also nothing written.
    receiver_->bendData = nullptr;
    QDir().mkpath(QString::fromStdString(platform::dataFolder()));
    // The data folder is made first so a plain file can take the backup folder's path, which makes
    // creating the folder fail.
    std::ofstream(clonebackup::Folder()) << "a file where the folder belongs";
    boxes_.clear();
    device_->frames.clear();
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes.back(), Outcome::BackupFailed);
    EXPECT_EQ(FirstFrameOf(0xE3), SIZE_MAX);
    ASSERT_EQ(boxes_.size(), 2u);
    // A folder failure has no error code of its own, so the text starts with the backup sentence.
    EXPECT_EQ(boxes_[1].text.rfind("The receiver's memory could not be backed up before writing.\n", 0), 0u);
}

TEST_F(MemoryCloneTest, VerifyNamesTheFirstDifferenceAndTheBackup)
{
    host_.backup = true;
    host_.verify = true;
    // The receiver keeps one byte of the write wrong.
    receiver_->bendData = nullptr;
    // Keeps the device's own handler so the fake receiver still stores the data, then flips one
    // stored byte after the 0xE5 frame. The read-back then finds a difference.
    device_->onFrame = [this, inner = device_->onFrame](const Bytes& f) {
        inner(f);
        if (f.size() > 4 && f[4] == 0xE5)
            receiver_->memory[0x1234] ^= 0xFF;
    };
    flows_->Write();
    Run();
    EXPECT_EQ(host_.outcomes, std::vector<Outcome>{Outcome::VerifyFailed});
    ASSERT_EQ(boxes_.size(), 2u);
    // 0x1234 is 4660, and 4660 times 11 is 51260, which leaves 0x3C in a byte. The flipped byte
    // reads back as 0xC3, and the address is printed as bare hex.
    uint8_t sent = uint8_t(0x1234 * 11);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Verify error: the receiver does not hold what was written.\nAddress 1234: written %02X, read %02X.",
                  sent, uint8_t(~sent));
    EXPECT_EQ(boxes_[1].text, std::string(expected) + "\n\nThe receiver's data from before the write is kept in:\n" +
                                  flows_->LastBackup());
    EXPECT_EQ(boxes_[1].icon, platform::Icon::Stop);
}

TEST(CloneBackupFiles, NamesAndTheNewestTwentyKept)
{
    // Trailing spaces of the comment are dropped, a comment of only spaces leaves the timestamp
    // alone, and the characters in the second call end up as a_b_c.
    EXPECT_EQ(clonebackup::FileName("2024-05-01_134512", "Desk test       "), "2024-05-01_134512_Desk test.icf");
    EXPECT_EQ(clonebackup::FileName("2024-05-01_134512", "a/b\\c:*?"), "2024-05-01_134512_a_b_c.icf");
    EXPECT_EQ(clonebackup::FileName("2024-05-01_134512", "                "), "2024-05-01_134512.icf");

    QString folder = QDir::tempPath() + "/pelrun-prune-test";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Twenty-three files in the timestamped form, plus notes.icf, which is not in that form.
    for (int i = 0; i < 23; ++i)
        QFile(folder + QString("/2024-05-%1_120000_x.icf").arg(i + 1, 2, 10, QChar('0'))).open(QIODevice::WriteOnly);
    QFile(folder + "/notes.icf").open(QIODevice::WriteOnly);
    // Keeps 20 of the timestamped files: the three lowest by name go and notes.icf stays, leaving
    // 21 files.
    clonebackup::Prune(folder.toStdString(), 20);
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 21);
    EXPECT_EQ(left.first().toStdString(), "2024-05-04_120000_x.icf");
    EXPECT_TRUE(left.contains("notes.icf"));
    QDir(folder).removeRecursively();
}
