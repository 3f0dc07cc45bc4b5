// The clone commands as a user meets them in the desktop program: the real main form and its
// dialogs on the offscreen platform, a scripted receiver behind the serial port, the manual
// clock, message boxes answered by the responder.
#include "app/CloneProgressWindow.h"
#include "app/ComPortDialog.h"
#include "app/InitialSetupForm.h"
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/indEnviron.h"
#include "cells/indActiveCell.h"
#include "clone/CloneRanges.h"
#include "image/CloneMap.h"
#include "markup/cuiSheet.h"
#include "markup/cuiToolBar.h"
#include "shell/indMain.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"
#include "tests/support/DesktopWithReceiver.h"
#include "ui/cuiGrid.h"
#include "ui/cuiInformation.h"
#include "ui/cuiSheetPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>

using namespace clonetest;
using platform::Answer;

namespace {

// Each test starts with a receiver that reports destination 2, Rx expansion 0 and the comment
// "Desk test"; the InitialSetup test shows the first two arguments becoming Destination and
// RxExpansion.
class DesktopClone : public testsupport::DesktopWithReceiver {
protected:
    DesktopClone() : DesktopWithReceiver("Ferx Pelrun Desktop Clone Test") {}

    void PrepareReceiver(FakeReceiver& receiver) override
    {
        receiver.e1Body = InfoBody(2, 0, "TBLB", "1.10", "Desk test");
    }
};

} // namespace

TEST_F(DesktopClone, ComPortDialogReadsTheLeadingNumberAndRefusesTheRest)
{
    // Port 0 marks a refused entry. The dialog trims the text and takes its leading number, so "
    // 12 " and "12abc" both give 12. It accepts 1 to 256, so "0", "257" and "-3" are refused, and
    // so are "" and "COM", which have no leading number.
    struct Case {
        const char* entry;
        int port; // 0: refused
    } cases[] = {{"0", 0}, {"257", 0}, {"COM", 0}, {"", 0}, {" 12 ", 12}, {"12abc", 12}, {"256", 256}, {"-3", 0}};
    for (const Case& c : cases) {
        // A fresh dialog is made for each case, and each one shows the stored port 3 in a field of
        // at most four characters.
        ComPortDialog dialog(environ_->ComPort, form_.get());
        EXPECT_EQ(dialog.Edit()->text(), "3");
        EXPECT_EQ(dialog.Edit()->maxLength(), 4);
        dialog.show();
        dialog.Edit()->setText(c.entry);
        // The box count taken before OK shows whether this entry added a Stop box: none when
        // accepted, exactly one when refused.
        size_t before = responder_.Boxes().size();
        dialog.OkButton()->click();
        if (c.port) {
            EXPECT_EQ(dialog.Port(), c.port) << c.entry;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.entry;
            EXPECT_EQ(responder_.Boxes().size(), before);
        } else {
            EXPECT_FALSE(dialog.Port()) << c.entry;
            EXPECT_TRUE(dialog.isVisible()) << c.entry << ": the dialog stays";
            ASSERT_EQ(responder_.Boxes().size(), before + 1) << c.entry;
            EXPECT_EQ(responder_.Boxes().back().text, "The numerical value is outside the range.");
            EXPECT_EQ(responder_.Boxes().back().icon, platform::Icon::Stop);
        }
    }
    EXPECT_EQ(environ_->ComPort, 3) << "the dialog alone stores nothing";

    // Through the menu: an empty field when no port is set, and OK stores the number.
    environ_->ComPort = 0;
    // The zero-delay timer fires inside the modal dialog's own event loop opened by choose, so the
    // lambda finds the dialog as the active modal widget; a failing ASSERT there leaves only the
    // lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ComPortDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Communication COM Port Setting.");
        EXPECT_EQ(dialog->Edit()->text(), "");
        dialog->Edit()->setText("7");
        dialog->OkButton()->click();
    });
    choose({3, 0});
    EXPECT_EQ(environ_->ComPort, 7);
}

TEST_F(DesktopClone, ReadAsksAboutChangesThenReplacesTheDocumentUntitled)
{
    const char comment[] = "FROM RADIO";
    // The comment is copied without its terminating zero, so the receiver memory holds exactly the
    // ten letters that the read must bring back.
    std::memcpy(receiver_->memory.data() + clonemap::kCommentAddress, comment, sizeof comment - 1);
    std::string file = QDir::tempPath().toStdString() + "/desktop-clone-read.icf";
    ASSERT_TRUE(main_->Save(file));
    // One changed byte plus ModifiedCheck makes the saved document count as changed, so each read
    // first asks whether to save it.
    main_->CurrentImage().SetByte(clonemap::kCommentAddress, 'Z');
    main_->ModifiedCheck();

    responder_.Queue(Answer::Cancel);
    choose({4, 0});
    advance(500);
    EXPECT_TRUE(device_->frames.empty()) << "Cancel to the save question stops the read";

    responder_.Queue(Answer::No);
    choose({4, 0});
    // This is checked straight after choose: the menu item is already disabled while the read
    // runs.
    EXPECT_FALSE(menuAction({4, 0})->isEnabled()) << "no second clone while one runs";
    runClone();
    EXPECT_EQ(commands(), (std::vector<uint8_t>{0xE0, 0xE2, 0xE2}));
    EXPECT_EQ(clonemap::CloneComment(main_->CurrentImage()).substr(0, 10), "FROM RADIO");
    EXPECT_EQ(main_->FileName(), "");
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(form_->windowTitle(), "Untitled - Pelrun");
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_TRUE(menuAction({4, 0})->isEnabled());
    // There is one save question per attempt: the cancelled one and the one answered No.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Save changes to desktop-clone-read.icf?",
                                                    "Save changes to desktop-clone-read.icf?"}));
    std::remove(file.c_str());
}

TEST_F(DesktopClone, TheCloningWindowShowsTheBarOverADisabledMainWindow)
{
    CloneProgressWindow* window = form_->ProgressWindow();
    choose({4, 0});
    // Information first, then the read opens the window.
    for (int i = 0; i < 5000 && !window->isVisible(); ++i)
        advance(1);
    // The loop above allows up to 5000 steps of advance(1) for the information exchange to end and
    // the read to show the window.
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Cloning");
    EXPECT_EQ(window->PhaseLabel()->text(), "Reading from the receiver");
    EXPECT_FALSE(form_->isEnabled());
    EXPECT_TRUE(window->isEnabled()) << "the window keeps its colours";
    // The 256 by 16 bar is drawn in 8-pixel segments, 32 in all: segment i fills x from 8i to 8i+6
    // and leaves x = 8i+7 as the gap.
    EXPECT_EQ(window->Bar()->size(), QSize(256, 16));
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    EXPECT_FALSE(close.isAccepted()) << "the user cannot close it";

    // Halfway: the segments drawn so far in the highlight colour, a gap after each.
    for (int i = 0; i < 5000 && window->Filled() < 16; ++i)
        advance(1);
    // Filled counts the drawn segments, and a value between 1 and 31 means the bar is partly
    // drawn. With filled 16, x = 123 in segment 15 is highlight and x = 131 in segment 16 is base.
    int filled = window->Filled();
    ASSERT_GT(filled, 0);
    ASSERT_LT(filled, 32);
    QImage bar = window->Bar()->grab().toImage();
    QColor highlight = window->palette().color(QPalette::Highlight);
    QColor base = window->palette().color(QPalette::Base);
    EXPECT_EQ(bar.pixelColor(0, 8), highlight);
    EXPECT_EQ(bar.pixelColor(6, 8), highlight);
    EXPECT_EQ(bar.pixelColor(7, 8), base) << "the gap after the first segment";
    EXPECT_EQ(bar.pixelColor((filled - 1) * 8 + 3, 8), highlight);
    EXPECT_EQ(bar.pixelColor(filled * 8 + 3, 8), base);

    runClone();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form_->isEnabled());
}

TEST_F(DesktopClone, WriteConfirmsAsksAgainBacksUpWritesAndVerifies)
{
    main_->Run(cmcMainOps::Command::FileNew, 0);
    // The toolbar's Clone Write button.
    const cuiToolBar::Button* write = nullptr;
    for (const cuiToolBar::Button& b : main_->ToolBar()->Buttons())
        if (b.hint.rfind("Clone Write", 0) == 0)
            write = &b;
    ASSERT_NE(write, nullptr);
    ASSERT_TRUE(write->enabled);
    main_->Run(cmcMainOps::Command::CloneWrite, 0);
    runClone();

    std::vector<uint8_t> expected = {0xE0, 0xE0, 0xE2, 0xE2, 0xE3, 0xE4, 0xE5};
    // One more 0xE2 is expected for each range in cloneranges::kWrite. The list ends at the first
    // entry whose first exceeds its last, and one further 0xE2 follows after the loop.
    for (const cmcCloneRange* r = cloneranges::kWrite; r->first <= r->last; ++r)
        expected.push_back(0xE2);
    expected.push_back(0xE2);
    EXPECT_EQ(commands(), expected);
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[0], "Write to receiver. Are you sure?");
    EXPECT_EQ(responder_.Boxes()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(boxTexts()[1], "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                          "the receiver under its new conditions.\n\nThe data written was read back and verified.");
    // The receiver got the document as prepared for it.
    cmcEeprom sent;
    sent.Assign(main_->CurrentImage());
    // The receiver memory must equal that copy over the first 0x6716 bytes, and the backup path
    // must name a file that exists.
    EXPECT_EQ(std::memcmp(receiver_->memory.data(), sent.Data(), 0x6716), 0);
    EXPECT_FALSE(main_->MemoryClone().LastBackup().empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(main_->MemoryClone().LastBackup())));

    // Switched off in the Option menu: neither backup nor read back.
    choose({6, 2});
    choose({6, 3});
    EXPECT_FALSE(environ_->BackupOn());
    EXPECT_FALSE(menuAction({6, 3})->isChecked());
    // Frames from the first write are cleared so that the sequence below covers only the second
    // write.
    device_->frames.clear();
    main_->Run(cmcMainOps::Command::CloneWrite, 0);
    runClone();
    // With both switched off, every 0xE2 is gone from the command sequence and the success box
    // lacks the verify sentence.
    EXPECT_EQ(commands(), (std::vector<uint8_t>{0xE0, 0xE0, 0xE3, 0xE4, 0xE5}));
    EXPECT_EQ(boxTexts().back(), "Cloning is  succeeded.\n\nTurn the receiver power off and on to use\n"
                              "the receiver under its new conditions.");
}

TEST_F(DesktopClone, AReceiverOfAnotherDestinationIsRefused)
{
    // The receiver now reports destination 6 against the stored setting. The exchange stops after
    // the first command, one box explains why, and the form is enabled again.
    receiver_->e1Body = InfoBody(6);
    main_->Run(cmcMainOps::Command::CloneWrite, 0);
    runClone();
    EXPECT_EQ(commands(), (std::vector<uint8_t>{0xE0}));
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Receiver version does not match.\n\nThe receiver cannot be programmed "
                                        "with the current setting.\nPlease run the 'Initial Setup' again."}));
    EXPECT_TRUE(form_->isEnabled());
}

TEST_F(DesktopClone, InformationShowsTheCommentInASheetDialogSizedToItsGrid)
{
    choose({4, 3});
    advance(20); // the menu's event reaches the main object on the next queue pass
    runClone();
    // The active window may be another one, so any visible cuiInformation among the top-level
    // widgets is taken instead.
    auto* dialog = qobject_cast<cuiInformation*>(QApplication::activeWindow());
    if (!dialog)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<cuiInformation*>(w); d && d->isVisible())
                dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Pelrun");
    EXPECT_FALSE(form_->isEnabled()) << "the main window waits for the dialog";
    cuiGrid* grid = dialog->Panel()->Grid();
    // The widths of every column and the heights of every row are summed to give the size the
    // viewport needs to show them all.
    int width = 0, height = 0;
    for (int32_t c = 0; c < grid->ColCount(); ++c)
        width += grid->ColWidth(c);
    for (int32_t r = 0; r < grid->RowCount(); ++r)
        height += grid->RowHeight(r);
    EXPECT_EQ(grid->viewport()->size(), QSize(width, height)) << "every column and row shows";
    EXPECT_EQ(dialog->OkButton()->text(), "OK");
    EXPECT_TRUE(dialog->OkButton()->isDefault());
    bool commentCell = false;
    for (int32_t c = 0; c < grid->ColCount(); ++c)
        commentCell = commentCell || dialog->Sheet().CellAt(c, 3).logic == 93; // CL_CloneInfo_Comment
    EXPECT_TRUE(commentCell);
    // The receiver's comment comes back padded with spaces to 16 characters: nine letters plus
    // seven spaces.
    EXPECT_EQ(main_->ReceiverComment(), "Desk test       ");

    // The QPointer turns null once the dialog is deleted; sending the posted DeferredDelete events
    // runs any pending deletion before the check.
    QPointer<cuiInformation> alive(dialog);
    dialog->OkButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the dialog goes away when closed";
    EXPECT_TRUE(form_->isEnabled());
}

namespace {

// Initial Setup: the main form stays hidden.
class InitialSetup : public DesktopClone {
protected:
    InitialSetup() { showForm_ = false; }

    // Creates the setup form as a child of the main form, counts each setupClosed in closed_,
    // shows it, and advances the clock by 10 before returning.
    InitialSetupForm* Open()
    {
        auto* setup = new InitialSetupForm(form_.get(), main_->CloneManager());
        QObject::connect(setup, &InitialSetupForm::setupClosed, [this] { ++closed_; });
        setup->show();
        advance(10);
        return setup;
    }
    int closed_ = 0;
};

} // namespace

TEST_F(InitialSetup, OkReadsTheReceiverAndStartsANewDocumentForItsDestination)
{
    // The stored destination 16 must be replaced by the 6 the receiver reports, and the setup flag
    // must be cleared.
    environ_->Destination = 16;
    environ_->SetSetupNeeded(true);
    receiver_->e1Body = InfoBody(6, 1, "TBLB", "1.10", "Desk test");
    QPointer<InitialSetupForm> setup = Open();
    EXPECT_EQ(setup->ComPortEdit()->text(), "3");
    EXPECT_EQ(setup->size(), QSize(569, 313));
    EXPECT_EQ(setup->windowTitle(), "Initial Setup");
    EXPECT_EQ(setup->Picture()->pixmap().size(), QSize(77, 43));
    EXPECT_TRUE(setup->Memo()->toPlainText().startsWith("Welcome to Pelrun"));

    // The spaces around the port are trimmed, and the port is stored on OK before the read begins.
    setup->ComPortEdit()->setText(" 5 ");
    setup->OkButton()->click();
    EXPECT_EQ(environ_->ComPort, 5);
    advance(30);
    EXPECT_FALSE(setup->isEnabled()) << "no input while the receiver is read";
    runClone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the read succeeds, the form is either deleted or at least hidden.
    EXPECT_TRUE(setup.isNull() || !setup->isVisible());
    EXPECT_EQ(closed_, 1);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_EQ(environ_->Destination, 6);
    EXPECT_EQ(environ_->RxExpansion, 1);
    EXPECT_FALSE(environ_->SetupNeeded());
    // The document becomes the default image, unmodified, and no box is shown.
    EXPECT_TRUE(main_->CurrentImage().IsSame(main_->DefaultImage())) << "the new document of destination 6";
    EXPECT_FALSE(main_->Modified());
    EXPECT_TRUE(responder_.Boxes().empty());
}

TEST_F(InitialSetup, AFailedReadEnablesTheFormAgainAndAWrongPortOnlyShowsTheNotice)
{
    environ_->ComPort = 0;
    environ_->Destination = 16;
    QPointer<InitialSetupForm> setup = Open();
    EXPECT_EQ(setup->ComPortEdit()->text(), "");
    // Entries out of range or with trailing text each give the Stop notice; unlike the COM port
    // dialog, this form refuses "12abc".
    for (const char* entry : {"0", "257", "12abc"}) {
        setup->ComPortEdit()->setText(entry);
        setup->OkButton()->click();
        EXPECT_EQ(boxTexts().back(), "Specify the COM port number. (1 - 256)") << entry;
        EXPECT_EQ(responder_.Boxes().back().icon, platform::Icon::Stop);
    }
    EXPECT_EQ(environ_->ComPort, 0);
    EXPECT_TRUE(device_->frames.empty());

    // A silent receiver makes the read fail. The form stays open and enabled for another try, the
    // main form stays hidden, and setupClosed is not emitted.
    receiver_->silent = true;
    setup->ComPortEdit()->setText("4");
    setup->OkButton()->click();
    runClone();
    EXPECT_EQ(boxTexts().back(), "No answer from receiver.\n\nCheck the following:\n - The COM port settings.\n"
                              " - Cloning cable connections.\n - Receiver power is ON.");
    ASSERT_FALSE(setup.isNull());
    EXPECT_TRUE(setup->isVisible());
    EXPECT_TRUE(setup->isEnabled());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(closed_, 0);
    setup->close();
}

TEST_F(InitialSetup, CancelAndTheCloseBoxGoOnWithoutAReceiver)
{
    environ_->Destination = 16;
    environ_->SetSetupNeeded(true);
    // Both ways out run on one fixture. The main form is hidden again at the start of each round,
    // and closed_ ends up counting both closings.
    for (bool closeBox : {false, true}) {
        form_->hide();
        QPointer<InitialSetupForm> setup = Open();
        if (closeBox)
            setup->close();
        else
            setup->CancelButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(setup.isNull()) << closeBox;
        EXPECT_TRUE(form_->isVisible()) << closeBox;
        EXPECT_TRUE(environ_->SetupNeeded()) << "asked again at the next start";
        EXPECT_EQ(environ_->Destination, 16);
    }
    EXPECT_EQ(closed_, 2);
    EXPECT_TRUE(device_->frames.empty());
}

namespace {
class JapaneseInitialSetup : public InitialSetup {
protected:
    JapaneseInitialSetup() { japanese_ = true; }
};
} // namespace

// Checks the window title, the Cancel button, the port label and the start of the memo text
// against their Japanese forms.
TEST_F(JapaneseInitialSetup, TheFormSpeaksJapanese)
{
    QPointer<InitialSetupForm> setup = Open();
    EXPECT_EQ(setup->windowTitle(), QString::fromUtf8("初期設定"));
    EXPECT_EQ(setup->CancelButton()->text(), QString::fromUtf8("キャンセル"));
    EXPECT_EQ(setup->ComPortLabel()->text(), QString::fromUtf8("COM ポート"));
    EXPECT_TRUE(setup->Memo()->toPlainText().startsWith(QString::fromUtf8("Pelrun へようこそ")));
    setup->close();
}
