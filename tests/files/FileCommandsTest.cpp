// The file commands as a user meets them: the real main form on the offscreen platform, the
// message boxes answered by the responder and the file dialogs by a script.
#include "app/MainForm.h"
#include "app/QtFileDialogs.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "markup/cuiSheet.h"
#include "markup/cuiMenu.h"
#include "markup/cuiTree.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/Timers.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "shell/cmcFileDialogs.h"
#include "base/indEnviron.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "ui/QtMenuPort.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <thread>

namespace {

using platform::Answer;

// Answers the file dialogs from queues and records what each was asked with.
class ScriptedDialogs final : public cmcFileDialogs {
public:
    std::optional<std::string> AskOpenFile(const Request& request) override
    {
        opens.push_back(request);
        return next(openAnswers);
    }
    std::optional<std::string> AskSaveFile(const Request& request) override
    {
        saves.push_back(request);
        return next(saveAnswers);
    }
    void SetBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        // Stays true once any busy call was seen, even after the depth has returned to 0.
        busySeen = busySeen || busy;
    }

    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<Request> opens;
    std::vector<Request> saves;
    int busyDepth = 0;
    bool busySeen = false;

private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers)
    {
        // An empty queue means the code asked for a dialog that the test did not script; this
        // fails the test and answers as if the dialog were cancelled.
        if (answers.empty()) {
            ADD_FAILURE() << "a dialog the test did not expect";
            return std::nullopt;
        }
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Builds the whole program for each test: texts, settings, manual clock and timers, event manager,
// environment, main object and the shown main form, with the scripted dialogs plugged into main.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // japanese_ is read here; the derived fixture sets it in its constructor, which runs
        // before SetUp.
        texts_ = std::make_unique<testsupport::ScopedTexts>(japanese_ ? testsupport::ScopedTexts::Language::Japanese
                                                                      : testsupport::ScopedTexts::Language::English);
        testsupport::ClearSettings();
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        // Built after ClearSettings, so it starts from defaults rather than from an earlier test's
        // file.
        environ_ = std::make_unique<indEnviron>("Ferx Pelrun File Commands Test", "", std::vector<std::string>{},
                                                [] { return indEnviron::ScreenSize{1024, 768}; });
        SetEnviron(environ_.get());
        environ_->Destination = 1;
        environ_->Language = japanese_ ? 1 : 0;
        // The dialogs and the untitled display name start in this folder.
        environ_->CurrentDirectory = folder();
        main_ = std::make_unique<indMain>();
        InstallProgramActiveCell(*environ_);
        form_ = std::make_unique<MainForm>(*environ_, main_.get());
        // main_ keeps a pointer to dialogs_, which is declared before main_ in the fixture and so
        // outlives it.
        main_->SetFileDialogs(&dialogs_);
        form_->show();
        // Lets timer-driven start-up work run before the test begins.
        advance(60);
    }

    void TearDown() override
    {
        EXPECT_EQ(dialogs_.busyDepth, 0) << "the busy cursor is always restored";
        // Reverse order of SetUp: the form goes before main, main before the environment, and the
        // event manager, timers and clock last.
        form_.reset();
        main_.reset();
        SetActiveCellFactory({});
        environ_->ValidMarker = 0; // keep the test's settings out of the store
        SetEnviron(nullptr);
        environ_.reset();
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Moves manual time forward and then delivers the Qt events that this caused.
    void advance(int ms)
    {
        timers_.advance(ms);
        QCoreApplication::processEvents();
    }

    [[nodiscard]] std::string folder() const { return dir_.path().toStdString(); }
    [[nodiscard]] std::string path(const std::string& name) const { return folder() + "/" + name; }

    // What an edit in a sheet does to the document: the image changes, then the cell logic
    // runs the modified check.
    void editComment(const std::string& text)
    {
        std::string field = text;
        // Pads or cuts the text to kCommentLength with spaces, so "NIGHT" replaces all of an
        // earlier, longer comment.
        field.resize(clonemap::kCommentLength, ' ');
        main_->CurrentImage().Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(field.data()),
                                    clonemap::kCommentLength);
        // The write goes straight into the image, so the modified flag is only updated once
        // ModifiedCheck runs.
        main_->ModifiedCheck();
    }
    // The tests compare this with the text without its padding.
    [[nodiscard]] std::string comment() { return clonemap::CloneComment(main_->CurrentImage()); }

    // A clone data file of the new document with the comment given.
    std::string writeFile(const std::string& name, const std::string& text)
    {
        cmcEeprom image;
        image.SetSize(int32_t(indMain::kImageSize));
        // Starts from the default image, so the file differs from a new document only in its
        // comment.
        image.Assign(main_->DefaultImage());
        std::string field = text;
        field.resize(clonemap::kCommentLength, ' ');
        image.Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(field.data()), clonemap::kCommentLength);
        EXPECT_EQ(clonemap::WriteFile(path(name), image), 0);
        return path(name);
    }

    static QByteArray contents(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        // "(missing)" makes a missing file fail startsWith and contains checks and shows up
        // plainly in their output.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Chooses the menu item at the path of child positions, as a click does.
    void choose(std::initializer_list<int> path)
    {
        int32_t at = cmcMenuPort::kRoot;
        for (int i : path)
            at = main_->Menu()->Children(at).at(size_t(i));
        QAction* action = form_->MenuPort()->Action(at);
        // A disabled item could not be clicked, so the test stops rather than trigger it.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    // Chooses the menu item with these captions (without their "&"), as a click does.
    void choose(std::initializer_list<const char*> captions)
    {
        int32_t at = cmcMenuPort::kRoot;
        for (const char* caption : captions) {
            int32_t found = -1;
            for (int32_t child : main_->Menu()->Children(at))
                if (QAction* action = form_->MenuPort()->Action(child); action && action->text().remove('&') == caption)
                    found = child;
            ASSERT_NE(found, -1) << caption;
            at = found;
        }
        QAction* action = form_->MenuPort()->Action(at);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    [[nodiscard]] std::string title() const { return form_->windowTitle().toStdString(); }
    // The texts of all message boxes shown so far, in order, so a test can check both which
    // questions were asked and how many.
    [[nodiscard]] std::vector<std::string> questions() const
    {
        std::vector<std::string> texts;
        for (const platform::MessageRequest& box : responder_.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    bool japanese_ = false;
    QTemporaryDir dir_;
    std::unique_ptr<testsupport::ScopedTexts> texts_;
    testsupport::Responder responder_;
    platform::ManualClock clock_;
    platform::ManualTimerService timers_{clock_};
    ScriptedDialogs dialogs_;
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;
};

TEST_F(FileCommands, SavingAnUntitledDocumentOffersUntitledInTheFolderLastUsed)
{
    EXPECT_EQ(title(), "Untitled - Pelrun");
    EXPECT_EQ(main_->DisplayName(), path("Untitled"));
    editComment("FIELD DAY");
    EXPECT_TRUE(main_->Modified());

    // Queued before Run, because the dialog is answered during the call.
    dialogs_.saveAnswers.push_back(path("field.icf"));
    main_->Run(cmcMainOps::Command::FileSave, 0);
    // Save on a document without a name goes on to Save As.
    ASSERT_EQ(dialogs_.saves.size(), 1u) << "an untitled document goes to Save As";
    EXPECT_EQ(dialogs_.saves[0].fileName, "Untitled");
    EXPECT_EQ(dialogs_.saves[0].folder, folder());
    EXPECT_EQ(dialogs_.saves[0].defaultExtension, "icf");
    EXPECT_EQ(dialogs_.saves[0].filter, "Data files (*.icf)|*.icf|All files (*.*)|*.*");
    // The busy cursor was shown during the save; TearDown checks that it was taken down again.
    EXPECT_TRUE(dialogs_.busySeen);

    // The comment is stored as its own line, starting with '#', after the first line of the file.
    EXPECT_TRUE(contents(path("field.icf")).startsWith("26990001\r\n#FIELD DAY\r\n0000"));
    EXPECT_FALSE(main_->Modified());
    EXPECT_EQ(main_->FileName(), path("field.icf"));
    EXPECT_EQ(title(), "field.icf - Pelrun");
    EXPECT_EQ(environ_->Recent.Entry(0), path("field.icf"));
    EXPECT_EQ(environ_->CurrentDirectory, folder());
    EXPECT_TRUE(responder_.Boxes().empty());

    // Save on a named document writes to its name without a dialog.
    editComment("NIGHT");
    main_->Run(cmcMainOps::Command::FileSave, 0);
    // Still one request, because the named save asked for no dialog.
    EXPECT_EQ(dialogs_.saves.size(), 1u);
    EXPECT_TRUE(contents(path("field.icf")).startsWith("26990001\r\n#NIGHT\r\n"));
}

TEST_F(FileCommands, SaveNewAndOpenRoundTripTheDocument)
{
    editComment("CLUB NET");
    std::string file = path("club.icf");
    // Save with a name writes the file directly, without a dialog.
    ASSERT_TRUE(main_->Save(file));

    main_->Run(cmcMainOps::Command::FileNew, 0);
    EXPECT_TRUE(main_->CurrentImage().IsSame(main_->DefaultImage()));
    EXPECT_EQ(main_->FileName(), "");
    EXPECT_EQ(title(), "Untitled - Pelrun");
    // FileNew clears the name but keeps the folder last used.
    EXPECT_EQ(main_->DisplayName(), path("Untitled")) << "the folder stays the one last used";

    dialogs_.openAnswers.push_back(file);
    main_->Run(cmcMainOps::Command::FileOpen, 0);
    ASSERT_EQ(dialogs_.opens.size(), 1u);
    EXPECT_EQ(dialogs_.opens[0].folder, folder());
    EXPECT_EQ(dialogs_.opens[0].defaultExtension, "icf");
    EXPECT_EQ(dialogs_.opens[0].filter, "Data files (*.icf)|*.icf|All files (*.*)|*.*");
    EXPECT_EQ(comment(), "CLUB NET");
    EXPECT_FALSE(main_->Modified());
    EXPECT_EQ(title(), "club.icf - Pelrun");
    // The old document's sheet is gone straight after the open, and a timer brings the sheet back.
    EXPECT_EQ(main_->CurrentSheet(), nullptr) << "the sheet of the old document is closed";
    advance(50);
    EXPECT_NE(main_->CurrentSheet(), nullptr) << "and the main task shows it again";

    // A file the program saved reads back and saves again byte for byte.
    dialogs_.saveAnswers.push_back(path("copy.icf"));
    main_->Run(cmcMainOps::Command::FileSaveAs, 0);
    // A file the program saved reads back and saves again to identical bytes.
    EXPECT_EQ(contents(path("copy.icf")), contents(file));
    EXPECT_EQ(title(), "copy.icf - Pelrun");
    EXPECT_TRUE(responder_.Boxes().empty()) << "nothing was changed after a save, so nothing was asked";
}

TEST_F(FileCommands, OpeningAnotherFileAsksAboutTheCurrentOneAndYesSavesItThere)
{
    std::string first = writeFile("first.icf", "FIRST");
    std::string second = writeFile("second.icf", "SECOND");
    ASSERT_TRUE(main_->Open(first));
    editComment("FIRST EDITED");

    // Yes answers the save question about first.icf, which is edited.
    responder_.Queue(Answer::Yes);
    ASSERT_TRUE(main_->Open(second));
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    const platform::MessageRequest& box = responder_.Boxes()[0];
    EXPECT_EQ(box.text, "Save changes to first.icf?");
    EXPECT_EQ(box.caption, "Pelrun");
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);
    EXPECT_EQ(box.buttons, platform::Buttons::YesNoCancel);
    EXPECT_TRUE(dialogs_.saves.empty()) << "Yes saves to the current name without a dialog";
    EXPECT_TRUE(contents(first).contains("#FIRST EDITED\r\n"));
    EXPECT_EQ(comment(), "SECOND");
    EXPECT_EQ(title(), "second.icf - Pelrun");
}

// TakeRequestFromAnotherCopy carries what a second start passes on: no file only restores the
// window, while a file is opened like File Open.
TEST_F(FileCommands, ASecondStartBringsTheWindowUpAndOpensItsFileAfterTheSaveQuestion)
{
    // Without a file the window only comes back.
    form_->showMinimized();
    form_->TakeRequestFromAnotherCopy(std::nullopt);
    EXPECT_FALSE(form_->isMinimized());
    EXPECT_TRUE(responder_.Boxes().empty());
    EXPECT_EQ(main_->FileName(), "");

    // With a file while a dialog waits for an answer: the request waits for it, then asks about
    // the changes as Open does.
    std::string file = writeFile("handed.icf", "HANDED");
    editComment("MINE");
    // A modal dialog is open, so the request must wait until it closes.
    QDialog busy(form_.get());
    busy.setModal(true);
    busy.show();
    form_->TakeRequestFromAnotherCopy(file);
    QCoreApplication::processEvents();
    EXPECT_TRUE(responder_.Boxes().empty());
    EXPECT_EQ(comment(), "MINE");
    busy.close();
    // Queued before the wait loop, because the save question comes while the loop processes
    // events.
    responder_.Queue(Answer::No);
    QElapsedTimer waited;
    waited.start();
    // Processes events in 20 ms slices until the file is loaded, giving up after 5 s of real time.
    while (main_->FileName() != file && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(questions(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_EQ(main_->FileName(), file);
    EXPECT_EQ(comment(), "HANDED");
}

TEST_F(FileCommands, ReopeningTheCurrentFileAsksWithoutANameAndYesGoesToSaveAsFirst)
{
    std::string file = writeFile("log.icf", "ORIGINAL");
    ASSERT_TRUE(main_->Open(file));
    editComment("CHANGED");

    // Yes, then the Save As dialog cancelled: the whole command stops.
    responder_.Queue(Answer::Yes);
    // Yes leads to Save As for a file that is reopened, and a cancelled Save As stops the open as
    // well.
    dialogs_.saveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(main_->Open(file));
    // Reopening the document's own file asks without a name.
    EXPECT_EQ(questions(), std::vector<std::string>{"Save changes ?"});
    EXPECT_EQ(comment(), "CHANGED");
    EXPECT_TRUE(main_->Modified());

    // Yes and a name: the changes go there, then the file is read again. The name may be
    // written another way; it is the same file.
    responder_.Queue(Answer::Yes);
    dialogs_.saveAnswers.push_back(path("kept.icf"));
    // "./" spells the same path another way; it is still recognised as the open file, so Yes goes
    // to Save As first.
    EXPECT_TRUE(main_->Open(folder() + "/./log.icf"));
    EXPECT_TRUE(contents(path("kept.icf")).contains("#CHANGED\r\n"));
    EXPECT_TRUE(contents(file).contains("#ORIGINAL\r\n"));
    EXPECT_EQ(comment(), "ORIGINAL");
    EXPECT_EQ(main_->FileName(), file);
    // The reopened file goes to the front of the recent list, and the Save As target follows it.
    EXPECT_EQ(environ_->Recent.Entry(0), file);
    EXPECT_EQ(environ_->Recent.Entry(1), path("kept.icf"));

    // No: the changes are dropped and the file is read again.
    editComment("AGAIN");
    responder_.Queue(Answer::No);
    EXPECT_TRUE(main_->Open(file));
    EXPECT_EQ(comment(), "ORIGINAL");
    // One question for each of the three reopen attempts in this test.
    EXPECT_EQ(questions(), std::vector<std::string>(3, "Save changes ?"));
}

TEST_F(FileCommands, CancelAbortsTheCommandAndNoGoesOnWithoutSaving)
{
    std::string file = writeFile("keep.icf", "KEEP");
    ASSERT_TRUE(main_->Open(file));
    editComment("UNSAVED");

    responder_.Queue(Answer::Cancel);
    // Cancel stops New: the edit, the modified flag and the title stay.
    choose({0, 0}); // File, New
    EXPECT_EQ(comment(), "UNSAVED");
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(title(), "keep.icf - Pelrun");

    responder_.Queue(Answer::No);
    main_->Run(cmcMainOps::Command::FileNew, 0);
    EXPECT_EQ(questions(), (std::vector<std::string>{"Save changes to keep.icf?", "Save changes to keep.icf?"}));
    EXPECT_TRUE(main_->CurrentImage().IsSame(main_->DefaultImage()));
    EXPECT_FALSE(main_->Modified());
    EXPECT_TRUE(contents(file).contains("#KEEP\r\n")) << "No saves nothing";
}

TEST_F(FileCommands, AFailedOpenLeavesTheDocumentAsItWas)
{
    std::string good = writeFile("good.icf", "GOOD");
    ASSERT_TRUE(main_->Open(good));
    editComment("EDITED");
    cmcEeprom before;
    before.SetSize(int32_t(indMain::kImageSize));
    before.Assign(main_->CurrentImage());

    // The same file with the format tag's first letter changed.
    QByteArray foreign = contents(good);
    // Finds the line with the tag; the two characters checked at offset 8 follow the 8 characters
    // "\r\n773010".
    qsizetype tagLine = foreign.indexOf("\r\n773010"); // 30512, sixteen bytes: the tag
    ASSERT_GT(tagLine, 0);
    ASSERT_EQ(foreign.mid(tagLine + 8, 2), "46");
    // One character of the tag changes, so the file has the right form but fails the tag check.
    foreign.replace(tagLine + 8, 2, "47");
    {
        QFile f(QString::fromStdString(path("foreign.icf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreign);
    }
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {path("foreign.icf"), "File error.\n\nIllegal data."},
        {path("missing.icf"), "File error.\n\nCannot open the file."},
    };
    for (const Case& c : cases) {
        // No answers the save question, so the open goes on to the error box.
        responder_.Queue(Answer::No); // the save question comes first
        EXPECT_FALSE(main_->Open(c.file)) << c.file;
        ASSERT_FALSE(responder_.Boxes().empty());
        EXPECT_EQ(responder_.Boxes().back().text, c.message);
        EXPECT_TRUE(main_->CurrentImage().IsSame(before)) << c.file;
        EXPECT_EQ(main_->FileName(), good);
        EXPECT_TRUE(main_->Modified());
        // A failed open adds nothing to the recent list.
        EXPECT_EQ(environ_->Recent.Count(), 1);
        EXPECT_EQ(title(), "good.icf - Pelrun");
    }
}

TEST_F(FileCommands, AFailedSaveKeepsTheDocumentModifiedUnderItsOldName)
{
    std::string file = writeFile("base.icf", "BASE");
    ASSERT_TRUE(main_->Open(file));
    editComment("NEWER");
    EXPECT_FALSE(main_->Save(path("no/such/folder/x.icf")));
    EXPECT_EQ(responder_.Boxes().back().text, "File error.\n\nCannot open the file.");
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(main_->FileName(), file);
    EXPECT_EQ(environ_->Recent.Count(), 1);

    // In the close query a save that fails turns Yes into Cancel: the window stays.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    // With a folder where the file was, saving to the document's name fails.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file))); // the document's name is now a folder
    responder_.Queue(Answer::Yes);
    form_->close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(main_->Modified());
    // Box 0 is the error from the first failed save, and box 1 is the close question.
    EXPECT_EQ(responder_.Boxes().at(1).text, "Save changes to base.icf?");
}

TEST_F(FileCommands, AFailedSaveAsOfAnUntouchedDocumentLeavesItUntouched)
{
    cmcEeprom untouched;
    untouched.SetSize(int32_t(indMain::kImageSize));
    untouched.Assign(main_->CurrentImage());
    dialogs_.saveAnswers.push_back(path("no/such/folder/x.icf"));
    // Save As on a document that was never edited; the failed save must not mark it modified.
    choose({0, 3}); // File > Save As...
    EXPECT_EQ(questions(), std::vector<std::string>{"File error.\n\nCannot open the file."});
    EXPECT_FALSE(main_->Modified());
    EXPECT_TRUE(main_->CurrentImage().IsSame(untouched));
    EXPECT_EQ(main_->FileName(), "");
    EXPECT_EQ(title(), "Untitled - Pelrun");

    // The document is still unmodified, so closing shows no box and the form hides.
    form_->close(); // nothing to ask about
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(responder_.Boxes().size(), 1u);
}

TEST_F(FileCommands, SavingIntoTheFolderThatWasRemovedLosesNothing)
{
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path("trip"))));
    std::string file = writeFile("trip/log.icf", "TRIP");
    ASSERT_TRUE(main_->Open(file));
    editComment("AFTER TRIP");
    // The document's folder is removed while it is still open.
    ASSERT_TRUE(QDir(QString::fromStdString(path("trip"))).removeRecursively());

    choose({0, 2}); // File, Save
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    // The failed save shows one error and keeps the name, the modified flag and the edit.
    EXPECT_EQ(responder_.Boxes()[0].text, "File error.\n\nCannot open the file.");
    EXPECT_EQ(main_->FileName(), file);
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(comment(), "AFTER TRIP");

    // Saved elsewhere, the edit is all there.
    dialogs_.saveAnswers.push_back(path("rescued.icf"));
    choose({0, 3}); // File, Save As...
    EXPECT_EQ(main_->FileName(), path("rescued.icf"));
    EXPECT_FALSE(main_->Modified());
    EXPECT_TRUE(contents(path("rescued.icf")).contains("\r\n#AFTER TRIP\r\n"));
}

// Reads each file from a FIFO; Open blocks until the writer closes it, so the later bytes are part
// of what is judged.
TEST_F(FileCommands, AFileThatGrowsWhileItIsReadIsJudgedByAllItHolds)
{
    // A pipe stands for a file that another program is still writing: the reader meets the
    // first part, then more arrives, then the end.
    const QByteArray whole = contents(writeFile("source.icf", "SOURCE"));
    const QByteArray half = whole.left(whole.size() / 2);
    struct Case {
        QByteArray later;
        bool opens;
        const char* comment;
    };
    const QByteArray rest = whole.mid(half.size());
    const Case cases[] = {
        {rest + "74AD0447524F57\r\n", true, "GROWCE"},     // a later line for the comment field
        {rest + "774E03474F54\r\n", false, nullptr},       // bytes beyond the cloned map
        {rest + "74AD04GROW\r\n", false, nullptr},         // a broken line
    };
    // Tracks the document's comment across cases, because a case that opens changes it.
    std::string before = comment();
    for (const Case& c : cases) {
        std::string pipe = path("growing.icf");
        // A FIFO left by the previous case must go, or mkfifo fails because the path exists.
        QFile::remove(QString::fromStdString(pipe));
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::thread writer([&] {
            // Waits for the reader without blocking for ever, should it never come.
            int fd = -1;
            // A non-blocking open for writing of a FIFO fails until a reader has it open; retrying
            // every 10 ms up to 500 times waits about 5 s for the reader.
            for (int i = 0; i < 500 && fd < 0; ++i) {
                fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd < 0)
                return;
            // Clears O_NONBLOCK, so the writes below wait for the reader instead of failing when
            // the pipe is full.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            auto put = [fd](const QByteArray& bytes) { return ::write(fd, bytes.data(), size_t(bytes.size())); };
            put(half);
            // The pause lets the reader receive the first half before the rest arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            put(c.later);
            ::close(fd);
        });
        size_t boxes = responder_.Boxes().size();
        bool opened = main_->Open(pipe);
        // Joined before the checks, so that the writer has finished with c and pipe.
        writer.join();
        EXPECT_EQ(opened, c.opens) << c.later.right(20).toStdString();
        if (c.opens) {
            EXPECT_EQ(comment(), c.comment);
        } else {
            ASSERT_EQ(responder_.Boxes().size(), boxes + 1);
            EXPECT_EQ(responder_.Boxes().back().text.rfind("File error.", 0), 0u);
            EXPECT_EQ(comment(), before) << "a refused file leaves the document as it was";
        }
        before = comment();
    }
}

TEST_F(FileCommands, TheCloseQueryOffersToSaveAndCancelKeepsTheWindowOpen)
{
    editComment("LAST");
    // Cancel on the close question keeps the window.
    responder_.Queue(Answer::Cancel);
    form_->close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(questions(), std::vector<std::string>{"Save changes to Untitled?"});

    responder_.Queue(Answer::Yes);
    // Yes on an untitled document asks for a name and saves there before the window closes.
    dialogs_.saveAnswers.push_back(path("last.icf"));
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(contents(path("last.icf")).contains("#LAST\r\n"));
}

TEST_F(FileCommands, TheModifiedFlagStaysWhenAValueIsChangedBack)
{
    editComment("X");
    EXPECT_TRUE(main_->Modified());
    editComment("");
    // The image equals the saved image again, yet the flag stays set.
    EXPECT_TRUE(main_->CurrentImage().IsSame(main_->SavedImage()));
    EXPECT_TRUE(main_->Modified());
    responder_.Queue(Answer::No);
    main_->FileNew();
    EXPECT_FALSE(main_->Modified());
    // FileNew still asks, because the flag is set.
    EXPECT_EQ(responder_.Boxes().size(), 1u);
}

TEST_F(FileCommands, AnEditCommittedOnEvent21IsPartOfWhatIsSavedAndAskedAbout)
{
    // An editor still open in a sheet commits when the file commands send event 21.
    static cuiMain* owner;
    owner = main_.get();
    struct OpenEditor {
        static void onEvent(void*, const cmcEvent& event)
        {
            if (event.id == cuiMain::EvCommitEdit)
                owner->CurrentImage().SetByte(clonemap::kCommentAddress, 'Q');
        }
    };
    // Registered with a null context, which Unregister must match.
    EvMan().Register(&OpenEditor::onEvent, nullptr);
    responder_.Queue(Answer::Yes);
    dialogs_.saveAnswers.push_back(path("q.icf"));
    // The editor's 'Q' is written before the question, so it is both asked about and saved.
    main_->FileNew();
    EvMan().Unregister(&OpenEditor::onEvent, nullptr);
    EXPECT_EQ(questions(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_TRUE(contents(path("q.icf")).contains("\r\n#Q\r\n"));
}

TEST_F(FileCommands, RecentFilesOpenByFullPathAndMoveToTheFront)
{
    std::vector<std::string> files;
    for (const char* name : {"a.icf", "b.icf", "c.icf"})
        files.push_back(writeFile(name, name));
    for (const std::string& file : files)
        ASSERT_TRUE(main_->Open(file));
    ASSERT_EQ(environ_->Recent.Count(), 3);
    EXPECT_EQ(environ_->Recent.Entry(0), files[2]);
    // With a folder given, the entry is shown relative to it, so only "c.icf" appears.
    EXPECT_EQ(environ_->Recent.Entry(0, environ_->CurrentDirectory), "c.icf") << "shown by name in its folder";

    // Opening an older entry moves it to the front without changing the count.
    choose({0, 13}); // File, the third recent file: the oldest, a.icf
    EXPECT_EQ(comment(), "a.icf");
    EXPECT_EQ(environ_->Recent.Entry(0), files[0]);
    EXPECT_EQ(environ_->Recent.Entry(1), files[2]);
    EXPECT_EQ(environ_->Recent.Count(), 3);

    // An index past the end of the list opens nothing and shows no box.
    main_->Run(cmcMainOps::Command::FileRecent, 7); // no such entry
    EXPECT_EQ(main_->FileName(), files[0]);
    EXPECT_TRUE(responder_.Boxes().empty());
}

TEST_F(FileCommands, TheTreeShowsTheMarksOfTheDocumentJustOpenedOrCreated)
{
    // Channel 250 in AM with TSQL: an error on "200 - 299", shown on the collapsed Memory CH.
    datCh record(main_->CurrentImage(), 1);
    record.Load(datCh::KindChannel, 250);
    record.SetInUse(true);
    record.Frequency = 145000000;
    record.Mode = 2;
    record.ToneMode = 2;
    record.Store(datCh::KindChannel, 250);
    // The bank index is rebuilt after the channel changes, then ModifiedCheck updates the flag.
    RebuildBankIndex(main_->CurrentImage());
    main_->ModifiedCheck();
    ASSERT_TRUE(main_->Save(path("marked.icf")));
    // A new document has no marks, which gives the check below its starting point.
    main_->FileNew();
    cuiTree& tree = *main_->Tree();
    // The node is found by its call text; its parent's parent is the node checked for the mark.
    int32_t memory = tree.Parent(tree.FindNodeByCall("[St_ColCut]GI_Sheet_MemoryCH,0,200"));
    ASSERT_NE(memory, cmcTreePort::kNoNode);
    memory = tree.Parent(memory); // "All" sits under Memory CH
    EXPECT_EQ(tree.Overlay(memory), cmcTreePort::kNoOverlay);

    ASSERT_TRUE(main_->Open(path("marked.icf")));
    // The mark must appear as the file is opened.
    EXPECT_EQ(tree.Overlay(memory), cuiTree::kErrorOverlay) << "marked at once, not after the next edit";
    main_->FileNew();
    EXPECT_EQ(tree.Overlay(memory), cmcTreePort::kNoOverlay);
}

TEST_F(FileCommands, ChannelListsGoOutAndComeInAsCsvThroughTheFileMenu)
{
    // Export: the dialog proposes the document's name as a CSV file.
    dialogs_.saveAnswers.push_back(path("memory.csv"));
    choose({"File", "Export CSV", "Memory Channels (All)..."});
    ASSERT_EQ(dialogs_.saves.size(), 1u);
    // The proposed name is the untitled name with ".csv" added.
    EXPECT_EQ(dialogs_.saves[0].fileName, "Untitled.csv");
    EXPECT_EQ(dialogs_.saves[0].filter, "CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    const QByteArray exported = contents(path("memory.csv"));
    EXPECT_TRUE(exported.startsWith("Channel,Frequency,Duplex,")) << exported.toStdString();
    EXPECT_TRUE(exported.contains("\r\n0,0.999000,")) << exported.toStdString();
    EXPECT_FALSE(main_->Modified());

    // Import: channel 250 in AM with TSQL, an error mark the tree shows; one step to undo.
    auto write = [&](const std::string& name, const std::string& text) {
        QFile f(QString::fromStdString(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path(name);
    };
    auto channel = [&](int index) {
        datCh record(main_->CurrentImage(), 1);
        record.Load(datCh::KindChannel, index);
        return record;
    };
    cuiTree& tree = *main_->Tree();
    // The same node as in the tree-marks test, two levels above the 200 - 299 range.
    const int32_t memory = tree.Parent(tree.Parent(tree.FindNodeByCall("[St_ColCut]GI_Sheet_MemoryCH,0,200")));
    dialogs_.openAnswers.push_back(write("in.csv", "Channel,Frequency,Mode,ToneMode,Name\r\n"
                                                   "250,145.000000,AM,TSQL,NET\r\n251,146.52,FM,,\r\n"));
    choose({"File", "Import CSV", "Memory Channels (All)..."});
    ASSERT_EQ(dialogs_.opens.size(), 1u);
    EXPECT_EQ(dialogs_.opens[0].filter, "CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    EXPECT_TRUE(responder_.Boxes().empty());
    // "145.000000" in the file is stored as 145000000 and "146.52" as 146520000.
    EXPECT_EQ(channel(250).Frequency, 145000000u);
    EXPECT_EQ(channel(250).Mode, 2u);
    EXPECT_EQ(channel(251).Frequency, 146520000u);
    EXPECT_TRUE(main_->Modified());
    // The tree mark is updated by a timer, so time is moved on before checking it.
    advance(300);
    EXPECT_EQ(tree.Overlay(memory), cuiTree::kErrorOverlay);

    main_->Run(cmcMainOps::Command::EditUndo, 0);
    EXPECT_FALSE(channel(250).InUse());
    // Undo removes both imported channels together.
    EXPECT_FALSE(channel(251).InUse()) << "the whole import is one step";
    EXPECT_FALSE(main_->Modified());
    advance(300);
    EXPECT_EQ(tree.Overlay(memory), cmcTreePort::kNoOverlay);

    // A file with bad rows changes nothing and says which; the box lists a dozen, its details all.
    std::string bad = "Channel,Frequency,Mode\r\n5,145,XYZ\r\n";
    for (int row = 0; row < 13; ++row)
        bad += std::to_string(10 + row) + ",abc\r\n";
    dialogs_.openAnswers.push_back(write("bad.csv", bad));
    // A refused import must add no undo step.
    const size_t steps = main_->History().UndoCount();
    choose({"File", "Import CSV", "Memory Channels (All)..."});
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    const platform::MessageRequest& box = responder_.Boxes()[0];
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);
    EXPECT_EQ(box.text.rfind("Nothing was imported: the file has errors.\n\n"
                             "Line 2, column Mode: 'XYZ' is not one of its choices.\n"
                             "Line 3, column Frequency: 'abc' was not taken. Enter a number.\n",
                             0),
              0u)
        << box.text;
    EXPECT_NE(box.text.find("\n... and 2 more, listed under Show Details."), std::string::npos) << box.text;
    EXPECT_NE(box.details.find("Line 15, column Frequency: 'abc' was not taken."), std::string::npos) << box.details;
    EXPECT_FALSE(channel(5).InUse());
    EXPECT_FALSE(main_->Modified());
    EXPECT_EQ(main_->History().UndoCount(), steps);
    // The undone import from earlier can still be redone.
    EXPECT_TRUE(main_->History().CanRedo()) << "what could be redone stays";
}

class JapaneseFileCommands : public FileCommands {
protected:
    // Set in the constructor because SetUp reads it to choose the texts and the language.
    JapaneseFileCommands() { japanese_ = true; }
};

TEST_F(JapaneseFileCommands, TheUntitledNameIsAFileNameInTheDialogAndOverlayTextInTheQuestion)
{
    editComment("JA");
    responder_.Queue(Answer::Yes);
    // Yes then a cancelled Save As, so FileNew returns false and the document stays.
    dialogs_.saveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(main_->FileNew());
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(platform::toQString(responder_.Boxes()[0].text), QString::fromUtf8("無題 への変更を保存しますか？"));
    ASSERT_EQ(dialogs_.saves.size(), 1u);
    // In the dialog the untitled name carries no folder and no extension.
    EXPECT_EQ(dialogs_.saves[0].fileName, "無題");
    EXPECT_EQ(platform::toQString(dialogs_.saves[0].filter),
              QString::fromUtf8("データファイル (*.icf)|*.icf|すべてのファイル (*.*)|*.*"));
}

TEST(QtFileFilter, TheOverlaysFilterBecomesQtsForm)
{
    struct Case {
        const char* overlay;
        const char* qt;
    };
    // Each "description|patterns" pair becomes a Qt filter: a description already showing its
    // pattern stays as written, a bare one gets its patterns in parentheses with ';' turned into
    // spaces, a pair with no pattern is dropped, and pairs are joined with ";;".
    const Case cases[] = {
        {"Data files (*.icf)|*.icf|All files (*.*)|*.*", "Data files (*.icf);;All files (*.*)"},
        {"Text|*.txt;*.log", "Text (*.txt *.log)"},
        {"Lonely|", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFileDialogs::QtFilter(QString::fromLatin1(c.overlay)).toStdString(), c.qt) << c.overlay;
}

} // namespace

TEST_F(FileCommands, PresetTvShowsTheTvSheetAsksAndLoadsOnlyOnOk)
{
    using Command = cmcMainOps::Command;
    ASSERT_TRUE(main_->IsAvailable(Command::PresetTv));
    auto tvFrequency = [&](int channel) {
        datCh ch(main_->CurrentImage(), environ_->Destination);
        ch.Load(datCh::KindTv, channel);
        return ch.InUse() ? ch.Frequency : 0u;
    };
    // The value before either run, so the Cancel run can be shown to change nothing.
    uint32_t before = tvFrequency(0);

    // Cancel on the question still shows the TV sheet but loads nothing and sets no modified flag.
    responder_.Queue(Answer::Cancel);
    main_->Run(Command::PresetTv, 17);
    ASSERT_NE(main_->CurrentSheet(), nullptr);
    EXPECT_EQ(main_->CurrentSheet()->CallText(), "[St_CCBank]GI_Sheet_TVCH,30");
    EXPECT_EQ(tvFrequency(0), before);
    EXPECT_FALSE(main_->Modified());

    responder_.Queue(Answer::Ok);
    main_->Run(Command::PresetTv, 17);
    // The first box was the cancelled question, and the second is the question answered with Ok.
    ASSERT_EQ(questions().size(), 2u);
    EXPECT_EQ(questions()[1], "All TV CH will be replaced with 'USA' table.\nAre you Sure ?");
    EXPECT_EQ(tvFrequency(0), 59750000u);
    EXPECT_TRUE(main_->Modified());
}
