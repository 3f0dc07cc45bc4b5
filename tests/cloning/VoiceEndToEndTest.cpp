// Voice tracks end to end: the desktop program's main object, its clone manager and the Cloning
// window with the voice flows, and pelrun-cli, against pelrun-rxsim at the line speed.
#include "app/CloneProgressWindow.h"
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/VoiceTrack.h"
#include "cells/indActiveCell.h"
#include "platform/DataFolder.h"
#include "clone/indCloneDrv.h"
#include "platform/SettingsStore.h"
#include "shell/indMain.h"
#include "tests/clone/Simulator.h"
#include "tests/cloning/EndToEndProgram.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "voice/indIcfFile.h"
#include "voice/indVoiceClone.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

#include <sys/stat.h>

using clonetest::Simulator;
using endtoend::Cli;
using endtoend::CliRun;
using Outcome = indVoiceCloneHost::Outcome;

namespace {

constexpr int kPort = 7;

// The byte a track's pattern holds at an offset; tracks differ by their seed.
uint8_t patternByte(int seed, int32_t offset) { return uint8_t(seed * 37 + offset * 11 + offset / 512); }

// A sound data file of so many sectors, as the program saves one.
std::string trackFile(const std::string& name, int sectors, uint8_t quality, int seed)
{
    // Each track file lives under the test run's temporary root, so a later call with the same
    // name overwrites the earlier file.
    std::string path = testsupport::TempRoot() + "/" + name;
    cmcEeprom track;
    // Fills sectors times 512 bytes, each set to patternByte at its offset; for example, 8 sectors
    // give a 4096-byte track.
    track.SetSize(sectors * 512);
    for (int32_t a = 0; a < track.GetSize(); ++a)
        track.SetByte(a, patternByte(seed, a));
    // The whole image, from offset 0 to size-1, is saved with the given quality. Save is expected
    // to return 0, and the path is returned either way.
    EXPECT_EQ(indIcfFile().Save(path, track, 0, track.GetSize() - 1, quality), 0);
    return path;
}

// The desktop program's part in the voice flows, as far as these tests need it.
class TrackHost final : public indVoiceCloneHost {
public:
    // Document hands out the image it was built on, and the fixture builds it on the program's
    // current image, so the voice flows read and change the program's own document.
    explicit TrackHost(cmcEeprom& document) : document_(document) {}
    cmcEeprom& Document() override { return document_; }
    indVoiceMemory& Voice() override { return voice; }
    // Records how many tracks the flow offered (the test expects 2 after both were written) and
    // answers with the test's preset choice of zero-based track indexes.
    std::vector<int> ChooseTracks(Selection, int tracks) override
    {
        offered = tracks;
        return choice;
    }
    // Returns false for every track, so no flow here saves a track itself.
    bool SaveTrack(int) override { return false; }
    // Finish polls this field, so each test resets it before starting the next command.
    void Finished(Command, Outcome o) override { outcome = o; }

    indVoiceMemory voice;
    std::vector<int> choice;
    int offered = -1;
    std::optional<Outcome> outcome;

private:
    cmcEeprom& document_;
};

class VoiceEndToEnd : public endtoend::ProgramFixture {
protected:
    // The string names the fixture's program and kPort is its port; the "COM7" settings entries
    // rewritten below go with this port number.
    VoiceEndToEnd() : ProgramFixture("Ferx Pelrun Voice End To End Test", kPort) {}

    // flows_ holds references to *host_ and to main_'s clone manager. It is destroyed first, then
    // host_, and only then the base fixture.
    void TearDown() override
    {
        flows_.reset();
        host_.reset();
        ProgramFixture::TearDown();
    }

    // The base StartProgram must run first: host_ and flows_ are built on main_, which only exists
    // after it.
    void StartProgram()
    {
        ProgramFixture::StartProgram();
        host_ = std::make_unique<TrackHost>(main_->CurrentImage());
        flows_ = std::make_unique<indVoiceClone>(main_->CloneManager(), *host_);
    }

    // Turns the event loop until the voice command has ended.
    void Finish()
    {
        QElapsedTimer t;
        t.start();
        // Polls in 5 ms slices for up to 30 s. It stops on any outcome, including one left over
        // from an earlier command.
        while (!host_->outcome && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(host_->outcome) << "the command did not end";
        EXPECT_FALSE(main_->CloneManager().IsBusy());
        // One more pass lets events queued by the ending command, such as closing the Cloning
        // window, run before the test checks them.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TrackHost> host_;
    std::unique_ptr<indVoiceClone> flows_;
};

std::string fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened compares as the text "(missing)".
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

// The clone driver alone against the simulator, configured as the clone manager does.
class RawDriver {
public:
    explicit RawDriver(int port)
    {
        using namespace std::chrono_literals;
        drv_.SetModelWords(0x2699, 0);
        drv_.SetPort(port, "921600,N,8,1");
        drv_.SetSettleDelay(200ms);
        drv_.SetDataBytesPerFrame(32);
        drv_.SetEndAnswerTimeout(10000ms);
        drv_.SetAddress32(true);
        drv_.SetReadChunk(4096);
    }
    // ranges are inclusive start and end address pairs, ended by the {1, 0} entry that every array
    // in these tests carries; size must be the total byte count they cover.
    int Read(const cmcCloneRange* ranges, int32_t size)
    {
        drv_.SetImageSize(size);
        // Gives -1 when the driver refuses to start or is still busy after 20 s, and otherwise the
        // code the completion callback stored.
        return drv_.StartRead(ranges, &RawDriver::done, this) ? wait() : -1;
    }
    int Write(const std::vector<uint8_t>& packed, const cmcCloneRange* ranges)
    {
        // The bytes go into a cmcEeprom of exactly packed.size() bytes, because the driver writes
        // from an image and not from a plain vector.
        cmcEeprom source;
        source.SetSize(int32_t(packed.size()));
        source.Write(0, packed.data(), int32_t(packed.size()));
        drv_.SetImageSize(source.GetSize());
        return drv_.StartWrite(source, ranges, &RawDriver::done, this) ? wait() : -1;
    }
    std::vector<uint8_t> image;

private:
    // Runs when the driver finishes; it keeps the result code and a copy of the image that was
    // read, for the following wait and for the test.
    static void done(void* context, cmcCloneResult* r)
    {
        auto* self = static_cast<RawDriver*>(context);
        self->code_ = r->code;
        self->image.assign(r->image.Data(), r->image.Data() + r->image.GetSize());
    }
    int wait()
    {
        QElapsedTimer t;
        t.start();
        while (drv_.IsBusy() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Timing out returns -1 even when code_ still holds a code from an earlier run.
        return drv_.IsBusy() ? -1 : code_;
    }
    indCloneDrv drv_;
    int code_ = -1;
};

// Stores only the result code, into the int that context points at.
void doneWithRaw(void* context, cmcCloneResult* r) { *static_cast<int*>(context) = r->code; }

} // namespace

TEST_F(VoiceEndToEnd, TwoTracksOutACancelledReadThatChangesNothingAndTheMemoryReadStillTestsTheTag)
{
    // A slow line, so that the read lasts long enough to be cancelled from its window.
    auto slow = std::make_unique<Simulator>(kPort, QStringList{"--reset", "--destination", "2", "--baud", "115200"});
    // An empty path means the simulator did not start; its log explains why.
    ASSERT_FALSE(slow->Path().empty()) << slow->Log().toStdString();
    StartProgram();

    // Two tracks of 8 and 12 sectors from their files, written to the receiver.
    std::vector<std::string> files = {trackFile("e2e-a.icw", 8, 1, 1), trackFile("e2e-b.icw", 12, 2, 2)};
    // Loads the two files as tracks in that order. 186 then lays the voice memory's track
    // directory over the program's current image.
    ASSERT_EQ(host_->voice.LoadFiles(files), 0);
    host_->voice.ApplyDirectory(main_->CurrentImage());
    host_->choice = {0, 1};
    // Writes tracks 0 and 1. The first box must be the confirmation question, as 191 checks.
    ASSERT_TRUE(flows_->Write());
    Finish();
    ASSERT_EQ(*host_->outcome, Outcome::Done) << lastText();
    EXPECT_EQ(responder_.Boxes().front().text, "Write to receiver. Are you sure?");
    EXPECT_EQ(lastText(), "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                          "the receiver under its new conditions.");

    // Read both back, and cancel in the middle with the Cloning window's button.
    // The tracks came from files, so no save question comes first.
    host_->voice.Image().Fill(0xFF);
    // Marker bytes: with 0x42 at offset 0 and 0xFF everywhere else, the checks after the cancel
    // can tell whether the cancelled read wrote any sound data.
    host_->voice.Image().SetByte(0, 0x42);
    cmcEeprom before;
    before.Assign(main_->CurrentImage());
    // The number of boxes before the read lets 219 prove the cancel adds none.
    size_t boxes = responder_.Boxes().size();
    host_->outcome.reset();
    ASSERT_TRUE(flows_->Read());
    CloneProgressWindow* window = form_->ProgressWindow();
    QElapsedTimer t;
    t.start();
    // Waits until at least one 512-byte sector has come in, so the cancel falls in the middle of
    // the transfer.
    while (main_->CloneManager().Progress().done < 512 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->PhaseLabel()->text(), "Reading sound data from the receiver");
    EXPECT_EQ(window->RemainingLabel()->text(), "Time remaining: estimating...");
    ASSERT_TRUE(window->CancelButton()->isVisible());
    EXPECT_EQ(window->CancelButton()->text(), "Cancel");
    EXPECT_GT(main_->CloneManager().Progress().done, 0u);
    // Both tracks are 8 + 12 = 20 sectors, that is 10240 bytes, so a count below that means the
    // read was still running when cancelled.
    EXPECT_LT(main_->CloneManager().Progress().done, 20u * 512);
    window->CancelButton()->click();
    Finish();
    EXPECT_EQ(*host_->outcome, Outcome::Cancelled);
    EXPECT_EQ(responder_.Boxes().size(), boxes) << "a read is cancelled without a question or a message";
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_TRUE(main_->CurrentImage().IsSame(before));
    EXPECT_EQ(host_->voice.Image().GetByte(0), 0x42);
    EXPECT_EQ(host_->voice.Image().GetByte(1), 0xFF);
    // Slot 0 still has the 8 sectors (4096 bytes) of the first track.
    EXPECT_EQ(host_->voice.Slots()[0].size, 8u * 512) << "the slots as they were";

    // The same memory at the full line speed from here on.
    slow.reset();
    // Without --reset the new simulator keeps the memory the first one wrote, so both tracks are
    // still there.
    Simulator sim(kPort, {"--destination", "2"});
    ASSERT_FALSE(sim.Path().empty());
    // Points the program's COM7 entry at the new simulator, so the next command opens it instead
    // of the stopped slow one.
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM7", sim.Path());

    // The next read takes track 2 alone, from sector 0 here.
    host_->choice = {1};
    host_->outcome.reset();
    ASSERT_TRUE(flows_->Read());
    Finish();
    ASSERT_EQ(*host_->outcome, Outcome::Done) << lastText();
    EXPECT_EQ(host_->offered, 2);
    // Choice {1} is the second track, which was written with seed 2. Its 12 sectors (6144 bytes)
    // must land from offset 0 of the voice image; for example, offset 600 holds uint8_t(74 + 6600
    // + 1) = 19.
    for (int32_t a = 0; a < 12 * 512; ++a)
        ASSERT_EQ(host_->voice.Image().GetByte(a), patternByte(2, a)) << a;
    // The byte after the track still holds the 0xFF fill from 197, so the read wrote exactly 12
    // sectors.
    EXPECT_EQ(host_->voice.Image().GetByte(12 * 512), 0xFF);
    EXPECT_EQ(VoiceTrackCount(main_->CurrentImage()), 1);
    // Quality 2 is the quality e2e-b.icw was saved with, so the read carries the quality over into
    // the document's directory.
    EXPECT_EQ(VoiceTrackQuality(main_->CurrentImage(), 0), 2);

    // A memory read afterwards still refuses an image without the clone format tag.
    const cmcCloneRange tag[] = {{0x7730, 0x773F}, {1, 0}};
    cmcEeprom blank;
    blank.SetSize(16);
    int rawCode = -1;
    main_->CloneManager().SetImageSize(16);
    ASSERT_TRUE(main_->CloneManager().Write(blank, tag, &doneWithRaw, &rawCode));
    for (t.restart(); main_->CloneManager().IsBusy() && t.elapsed() < 10000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(rawCode, 0);
    before.Assign(main_->CurrentImage());
    // Answers No to the question about the unsaved document, so that the read goes ahead.
    responder_.Queue(platform::Answer::No); // the unsaved document
    main_->Run(cmcMainOps::Command::CloneRead, 0);
    for (t.restart(); main_->CloneManager().IsBusy() && t.elapsed() < 10000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(lastText(), "Illegal data.\n\nCheck the following:\n - The COM port settings.\n"
                          " - Cloning cable connections.\n - Receiver power is ON.");
    // The refused read leaves the document exactly as it was.
    EXPECT_TRUE(main_->CurrentImage().IsSame(before));
}

TEST(VoiceSimulator, SoundMemoryReadsErasedUntilWrittenAndTakesDiskRoomOnlyWhereWritten)
{
    testsupport::ScopedTexts texts;
    // Starts from no stored settings, so no port entry from another test is used.
    testsupport::ClearSettings();
    const std::string memory = Simulator::Memory().toStdString();
    RawDriver drv(kPort);
    constexpr int32_t kSector = 512;
    // The sound memory addresses used below start here and go in 512-byte sectors.
    constexpr int32_t kVoice = 0x10000000;
    {
        Simulator sim(kPort, {"--reset"});
        ASSERT_FALSE(sim.Path().empty()) << sim.Log().toStdString();
        // Sectors 100 and 101 only, that is 1024 bytes starting at kVoice + 51200.
        const cmcCloneRange two[] = {{kVoice + 100 * kSector, kVoice + 102 * kSector - 1}, {1, 0}};
        std::vector<uint8_t> sound(2 * kSector);
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = uint8_t(i % 251);
        ASSERT_EQ(drv.Write(sound, two), 0) << sim.Log().toStdString();

        // Sectors 99 to 102 and the last sector of the sound memory.
        const cmcCloneRange around[] = {{kVoice + 99 * kSector, kVoice + 103 * kSector - 1},
                                        {kVoice + 62878 * kSector, kVoice + 62879 * kSector - 1}, {1, 0}};
        // The two ranges hold 4 + 1 sectors, so the image is 2560 bytes. Only bytes 512 to 1535
        // (sectors 100 and 101) hold the written data; sectors 99 and 102 and the last sector read
        // erased, as 0xFF.
        ASSERT_EQ(drv.Read(around, 5 * kSector), 0) << sim.Log().toStdString();
        std::vector<uint8_t> expected(5 * kSector, 0xFF);
        std::copy(sound.begin(), sound.end(), expected.begin() + kSector);
        EXPECT_EQ(drv.image, expected);

        // Past the last sector there is no sound memory: nothing comes.
        const cmcCloneRange beyond[] = {{kVoice + 62879 * kSector, kVoice + 62879 * kSector + 31}, {1, 0}};
        // The read past the end is expected to fail with result code 8, not 0.
        EXPECT_EQ(drv.Read(beyond, 32), 8);
    }
    // The simulator has been destroyed at the end of the block above, so the memory file is read
    // after it was closed.
    struct stat st {};
    ASSERT_EQ(::stat(memory.c_str(), &st), 0);
    // 62879 sectors of 512 bytes are 32,194,048 bytes.
    EXPECT_GE(st.st_size, 62879 * kSector) << "the whole sound memory is in the file";
    // st_blocks counts 512-byte blocks, so the file's allocated room must stay under 1 MiB
    // although its size is over 30 MB.
    EXPECT_LT(int64_t(st.st_blocks) * 512, 1 << 20) << "but takes room only where it was written";

    // A memory file of the first layout (the sectors written as records) is taken over.
    {
        std::ofstream old(memory, std::ios::binary | std::ios::trunc);
        // The old layout is a header line, then a 0x8000-byte map with the same 16-byte tag at
        // 0x7730 that the first test overwrites, then sector records.
        std::string map(0x8000, '\0');
        map.replace(0x7730, 16, "FerxCloneFormat3");
        map[0x0100] = 0x5A;
        old << "PELRUN-RXSIM-MEMORY 1\n" << map;
        // One record of 512 bytes of 0x33. The read below expects it at sector 5, with sector 4
        // still erased.
        std::string record = std::string("\x05\x00\x00\x00", 4) + std::string(kSector, '\x33');
        old << record;
    }
    // Started with no flags, so the simulator opens the old-layout file instead of resetting it.
    Simulator again(kPort, {});
    ASSERT_FALSE(again.Path().empty()) << again.Log().toStdString();
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM7", again.Path());
    // One map byte plus sectors 4 and 5, that is 1 + 1024 = 1025 bytes. The map byte 0x5A comes
    // first.
    const cmcCloneRange kept[] = {{0x0100, 0x0100}, {kVoice + 4 * kSector, kVoice + 6 * kSector - 1}, {1, 0}};
    ASSERT_EQ(drv.Read(kept, 1 + 2 * kSector), 0) << again.Log().toStdString();
    std::vector<uint8_t> expected(1 + 2 * kSector, 0xFF);
    expected[0] = 0x5A;
    std::fill(expected.begin() + 1 + kSector, expected.end(), 0x33);
    EXPECT_EQ(drv.image, expected);
}

TEST_F(VoiceEndToEnd, CommandLineWritesTracksFromFilesAndReadsThemBackByteForByte)
{
    Simulator sim(kPort, {"--reset"});
    ASSERT_FALSE(sim.Path().empty());
    QString port = QString::number(kPort);
    // a is 2 sectors with quality 1; b is 3 sectors with quality 2. The seeds 3 and 4 give each
    // track different bytes.
    std::string a = trackFile("cli-a.icw", 2, 1, 3);
    std::string b = trackFile("cli-b.icw", 3, 2, 4);
    std::string dir = testsupport::TempRoot() + "/cli-tracks";
    // Emptied first, so the file list and the isEmpty check below see only what this run wrote.
    QDir(QString::fromStdString(dir)).removeRecursively();

    // --yes answers the confirmation, but the question is still printed to stderr before the
    // result message.
    CliRun write = Cli({"voice", "write", "--port", port, "--yes", QString::fromStdString(a), QString::fromStdString(b)});
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.err, "Write to receiver. Are you sure?\nCloning is  succeeded.\n\nTurn the receiver power off and "
                         "on to use\nthe receiver under its new conditions.\n");
    CliRun info = Cli({"info", "--port", port});
    // The end sectors add up: track 1 ends at 2, and track 2 ends at 2 + 3 = 5.
    EXPECT_NE(info.out.find("Voice tracks:       2: 1 (ends at 0002), 2 (ends at 0005)\n"), std::string::npos)
        << info.out << info.err;

    CliRun read = Cli({"voice", "read", "--port", port, "-o", QString::fromStdString(dir)});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, dir + "/Track1.icw\n" + dir + "/Track2.icw\n");
    // Reading back gives files identical to the ones written, quality included.
    EXPECT_EQ(fileBytes(dir + "/Track1.icw"), fileBytes(a));
    EXPECT_EQ(fileBytes(dir + "/Track2.icw"), fileBytes(b));

    // A track the receiver does not have reads nothing; a bad file writes nothing.
    QDir(QString::fromStdString(dir)).removeRecursively();
    // Asking for tracks 2 and 3 writes no file at all, not even the existing track 2, and exits
    // with status 1.
    CliRun missing = Cli({"voice", "read", "--port", port, "--tracks", "2,3", "-o", QString::fromStdString(dir)});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "pelrun-cli voice read: the receiver holds 2 tracks: there is no track 3\n");
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).isEmpty());
    std::string bad = testsupport::TempRoot() + "/cli-bad.icw";
    {
        std::ofstream out(bad, std::ios::binary);
        out << "269900010000000101\r\n#\r\n00000000100102030405060708090A0B0C0D0E0F10\r\n";
    }
    // With one unreadable file the whole write is refused before anything is sent, even though a
    // is a good file. The message names the bad file's path.
    CliRun refused = Cli({"voice", "write", "--port", port, "--yes", QString::fromStdString(a), QString::fromStdString(bad)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, bad + ": File error. Illegal data.\n");
}
