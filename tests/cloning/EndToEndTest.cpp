// End to end: the desktop program's objects (main form, main object, clone manager, the
// Cloning window) and pelrun-cli against pelrun-rxsim over a pseudo-terminal, at the line speed.
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/indActiveCell.h"
#include "image/CloneMap.h"
#include "platform/DataFolder.h"
#include "platform/SettingsStore.h"
#include "shell/indMain.h"
#include "tests/clone/Simulator.h"
#include "tests/cloning/EndToEndProgram.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "ui/cuiInformation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>

using clonetest::Simulator;
using endtoend::Cli;
using endtoend::CliRun;

namespace {

// This COM number is served by each simulator and stored by the fixture as the program's port; the
// settings key written later is COM6 to match.
constexpr int kPort = 6;
// This is the success text alone; a verified write adds a sentence about the read back.
const std::string kSucceeded = "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                               "the receiver under its new conditions.";

class EndToEnd : public endtoend::ProgramFixture {
protected:
    EndToEnd() : ProgramFixture("Ferx Pelrun End To End Test", kPort) {}

    // Runs a clone command of the main window until the clone manager is idle again.
    void Clone(cmcMainOps::Command command)
    {
        // The command starts the clone, and the loop spins the event queue in 5 ms slices for at
        // most 30 s until the clone manager is idle. A last pass then lets the boxes and dialogs
        // posted at the end appear.
        main_->Run(command, 0);
        QElapsedTimer t;
        t.start();
        while (main_->CloneManager().IsBusy() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // This uses EXPECT rather than ASSERT, so a hung clone still lets the caller's checks
        // report what was shown.
        EXPECT_FALSE(main_->CloneManager().IsBusy()) << "the command did not end";
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EndToEnd, InformationReadAndAVerifiedWriteWithItsBackup)
{
    Simulator sim(kPort, {"--reset", "--destination", "2", "--comment", "Bench unit"});
    // An empty path means the simulator did not start or did not print its terminal; its error
    // output explains why.
    ASSERT_FALSE(sim.Path().empty()) << sim.Log().toStdString();
    StartProgram();

    Clone(cmcMainOps::Command::CloneInfo);
    EXPECT_TRUE(responder_.Boxes().empty()) << lastText();
    EXPECT_EQ(main_->ReceiverComment(), "Bench unit      ");
    // Clicks OK on every information dialog so that the main form is enabled before the write.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<cuiInformation*>(w))
            dialog->OkButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form_->isEnabled());

    // The new document goes to the receiver, is backed up before and read back after.
    Clone(cmcMainOps::Command::CloneWrite);
    // There are two boxes: the write confirmation and the success message.
    ASSERT_EQ(responder_.Boxes().size(), 2u) << lastText();
    EXPECT_EQ(lastText(), kSucceeded + "\n\nThe data written was read back and verified.");
    std::string backup = main_->MemoryClone().LastBackup();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(backup))) << backup;
    // The backup file name ends with the receiver's comment.
    EXPECT_NE(backup.find("_Bench unit.icf"), std::string::npos);

    // Read back into a changed document: the receiver's data comes back, untitled and modified.
    cmcEeprom written;
    written.Assign(main_->CurrentImage());
    main_->CurrentImage().SetByte(clonemap::kCommentAddress, 'Q');
    responder_.Queue(platform::Answer::No);
    Clone(cmcMainOps::Command::CloneRead);
    // A third box is the save question, answered No.
    EXPECT_EQ(responder_.Boxes().size(), 3u) << lastText();
    EXPECT_EQ(std::memcmp(main_->CurrentImage().Data(), written.Data(), 0x6716), 0) << "what was written is read";
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(main_->FileName(), "");
}

TEST_F(EndToEnd, ARefusedWriteAndAHangUpInTheMiddleSayWhatBecameOfTheReceiver)
{
    {
        // The first simulator lives only inside this block, so the second one below starts again
        // with --reset on the same port.
        Simulator sim(kPort, {"--reset", "--destination", "2", "--fault", "refuse-write"});
        ASSERT_FALSE(sim.Path().empty());
        StartProgram();
        environ_->SetBackupOn(false);
        Clone(cmcMainOps::Command::CloneWrite);
        EXPECT_EQ(lastText(), "Cannot write cloning data.\n\nCheck the following:\n - Cloning cable connections.\n"
                              " - Receiver power is ON.\n\nNo backup was made before the write.");
    }
    environ_->SetBackupOn(true);
    Simulator sim(kPort, {"--reset", "--destination", "2", "--fault", "hangup-in-write", "--fault-at", "300"});
    ASSERT_FALSE(sim.Path().empty());
    // The new terminal may have another name; say it here rather than trust a settings cache.
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM6", sim.Path());
    Clone(cmcMainOps::Command::CloneWrite);
    std::string backup = main_->MemoryClone().LastBackup();
    ASSERT_FALSE(backup.empty());
    std::string text = lastText();
    // Either opening of the failure text is accepted, but both must point to the backup made
    // before the write.
    EXPECT_TRUE(text.rfind("Cannot Clone.\n", 0) == 0 || text.rfind("No answer from receiver.\n", 0) == 0) << text;
    EXPECT_NE(text.find("The receiver's data from before the write is kept in:\n" + backup), std::string::npos)
        << text;
    cmcEeprom kept;
    kept.SetSize(int32_t(indMain::kImageSize));
    // The backup is read as a clone data file of kImageSize bytes, and ReadChecked must return 0.
    EXPECT_EQ(clonemap::ReadChecked(backup, kept), 0) << "the backup opens as a clone data file";
    EXPECT_TRUE(form_->isEnabled());
}

TEST_F(EndToEnd, VerifyCatchesAReceiverThatKeepsAByteWrong)
{
    Simulator sim(kPort, {"--reset", "--destination", "2", "--fault", "alter-byte", "--fault-at", "10"});
    ASSERT_FALSE(sim.Path().empty());
    StartProgram();
    environ_->SetBackupOn(false);
    Clone(cmcMainOps::Command::CloneWrite);
    // Data frame 10 covers 0x0120-0x013F.
    char expected[96];
    // The simulator keeps the complement of the byte at 0x0120: a written 5A reads back as A5,
    // printed as two upper-case hex digits.
    uint8_t sent = main_->CurrentImage().GetByte(0x0120);
    std::snprintf(expected, sizeof expected, "Address 0120: written %02X, read %02X.", sent, uint8_t(~sent));
    EXPECT_EQ(lastText(), "Verify error: the receiver does not hold what was written.\n" + std::string(expected) +
                              "\n\nNo backup was made before the write.");
}

TEST_F(EndToEnd, EachCommandLineCommandOnce)
{
    Simulator sim(kPort, {"--reset", "--destination", "2", "--fcc-inhibit", "--firmware", "1.05", "--comment",
                          "Cli unit"});
    ASSERT_FALSE(sim.Path().empty());
    QString port = QString::number(kPort);
    QString dir = QString::fromStdString(testsupport::TempRoot());

    // Each pelrun-cli run is a separate process against the same simulator; its exit status and
    // both output streams are compared.
    CliRun info = Cli({"info", "--port", port});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "Comment:            Cli unit\n"
                        "Destination:        2 UK_0010\n"
                        "Rx expansion:       Inhibit\n"
                        "FCC inhibit:        Inhibit\n"
                        "Extended table:     0000\n"
                        "Firmware version:   1.05\n"
                        "Voice tracks:       none\n");

    // Another destination given: refused as the desktop program refuses it.
    CliRun wrong = Cli({"info", "--port", port, "--destination", "6"});
    // Exit status 1, with the desktop program's mismatch text on standard error.
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Receiver version does not match.\n\nThe receiver cannot be programmed with the current "
                         "setting.\nPlease run the 'Initial Setup' again.\n");

    QString file = dir + "/cli-new.icf";
    ASSERT_EQ(Cli({"new", "--destination", "2", "-o", file}).status, 0);
    // Without --yes, the write only prints the question and stops with status 1.
    CliRun declined = Cli({"write", "--port", port, file});
    EXPECT_EQ(declined.status, 1);
    EXPECT_EQ(declined.err, "Write to receiver. Are you sure?\nNot confirmed: give --yes to write.\n");

    // --no-backup leaves the verify sentence in place, because the read back still runs.
    CliRun write = Cli({"write", "--port", port, "--yes", "--no-backup", file});
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.err, "Write to receiver. Are you sure?\n" + kSucceeded +
                             "\n\nThe data written was read back and verified.\n");

    QString read = dir + "/cli-read.icf";
    CliRun readRun = Cli({"read", "--port", port, "-o", read});
    EXPECT_EQ(readRun.status, 0) << readRun.err;
    cmcEeprom sent, got;
    sent.SetSize(int32_t(indMain::kImageSize));
    got.SetSize(int32_t(indMain::kImageSize));
    // Both files are loaded as kImageSize images and compared over the first 0x6716 bytes.
    ASSERT_EQ(clonemap::ReadChecked(file.toStdString(), sent), 0);
    ASSERT_EQ(clonemap::ReadChecked(read.toStdString(), got), 0);
    EXPECT_EQ(std::memcmp(sent.Data(), got.Data(), 0x6716), 0) << "the channels written are read back";
}
