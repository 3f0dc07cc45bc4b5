// Printing from the main window as a user meets it: the real form on the offscreen platform,
// the menu items of File, message boxes answered by the responder, the main task on the manual
// clock. Printers are scripted; the preview window, PDF files and the progress dialog are the
// real ones.
#include "tests/activecell/Fixture.h"
#include "tests/print/PaperDevice.h"
#include "tests/print/PdfTools.h"

#include "app/MainForm.h"
#include "app/QtPrintServices.h"
#include "cells/indActiveCell.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "markup/cuiTree.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "shell/cmcFileDialogs.h"
#include "shell/cmcPrintServices.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "ui/QtMenuPort.h"
#include "ui/QtPrintProgress.h"
#include "ui/QtTreeView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

using printtest::PaperDevice;

// The memory channel sheet's call text; show() selects it in the tree and checks that
// CurrentSheet() reports it.
const std::string kMemory = "[St_ColCut]GI_Sheet_MemoryCH,0,0";
// File > Print, Print Preview and Export PDF, each with Current Sheet... and All...
constexpr int kPrint = 5, kPreview = 6, kPdf = 7, kCurrent = 0, kAll = 1;

// Printers and progress dialog as a script: A4 pages at 600 dpi that keep what is drawn.
class ScriptedPrinting final : public cmcPrintServices {
public:
    // When false, the program shows its no-printer box and, as the first test checks, never asks
    // for setup.
    bool HasPrinter() override { return printerInstalled; }
    // Counts every setup request. A declined setup returns null; an accepted one gives a 4960 by
    // 7016 device at 600 dpi, which is A4 (210 mm / 25.4 × 600 ≈ 4960). The program owns the
    // device, so its pages are kept in paper, which lives on in this object.
    std::unique_ptr<cmcPrintDevice> SetupPrinter(const std::string&) override
    {
        ++setups;
        if (!setupAccepted)
            return nullptr;
        auto device = std::make_unique<PaperDevice>(4960, 7016, 600);
        device->keep = &paper;
        return device;
    }
    // The export and preview tests do not install this script; they use the form's own services.
    std::unique_ptr<cmcPrintDevice> PdfFile(const std::string&, const std::string&) override { return nullptr; }
    void Preview(const std::function<void(cmcPrintDevice&)>&) override {}
    // Keeps the three texts the dialog would show and its cancel callback; a test calls cancel to
    // stand for a press of the dialog's button.
    void ShowProgress(const std::string& caption, const std::string& label, const std::string& button,
                      std::function<void()> onCancel) override
    {
        progress = {caption, label, button};
        cancel = std::move(onCancel);
        showing = true;
    }
    void CloseProgress() override { showing = false; }
    // This is where the program lets input through while printing: once when the dialog shows and
    // then after each page, which is when a test's betweenPages hook looks at the menu or cancels.
    void ProcessPending() override
    {
        if (betweenPages)
            betweenPages();
    }

    bool printerInstalled = true;
    bool setupAccepted = true;
    int setups = 0;
    std::vector<std::string> progress;
    std::function<void()> cancel;
    bool showing = false;
    std::function<void()> betweenPages;
    // An empty holder for the pages each setup device draws.
    PaperDevice paper{0, 0, 0};
};

class SaveDialog final : public cmcFileDialogs {
public:
    std::optional<std::string> AskOpenFile(const Request&) override { return std::nullopt; }
    // Records every request and answers with the next queued path; an empty queue is the user
    // cancelling.
    std::optional<std::string> AskSaveFile(const Request& request) override
    {
        asked.push_back(request);
        if (answers.empty())
            return std::nullopt;
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetBusy(bool) override {}

    std::deque<std::string> answers;
    std::vector<Request> asked;
};

class MainPrint : public ::testing::Test {
protected:
    // Order matters here. The manual clock and timers, the event manager and the environment are
    // installed globally before indMain and the form are built, so every timer those objects start
    // runs on the manual clock. The active-cell factory is installed before the form exists. Each
    // advance(60) lets startup timers fire, first before the varied file is written and opened and
    // again after it.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        testsupport::ClearSettings();
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        environ_ = std::make_unique<indEnviron>("Ferx Pelrun Print Test", "", std::vector<std::string>{},
                                                [] { return indEnviron::ScreenSize{1024, 768}; });
        SetEnviron(environ_.get());
        environ_->Destination = 1;
        environ_->CurrentDirectory = dir_.path().toStdString();
        main_ = std::make_unique<indMain>();
        InstallProgramActiveCell(*environ_);
        form_ = std::make_unique<MainForm>(*environ_, main_.get());
        main_->SetFileDialogs(&dialogs_);
        form_->resize(900, 600);
        form_->show();
        advance(60);
        const std::string file = dir_.filePath("varied.icf").toStdString();
        ASSERT_TRUE(activecelltest::WriteVariedFile(file));
        ASSERT_TRUE(main_->Open(file));
        advance(60);
    }

    // Tears down in reverse order: the form before the indMain it shows, then the factory, the
    // environment and the event manager, with the clock and timers last. Each global is cleared
    // only after everything using it is gone.
    void TearDown() override
    {
        form_.reset();
        main_.reset();
        SetActiveCellFactory({});
        environ_->ValidMarker = 0;
        SetEnviron(nullptr);
        environ_.reset();
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    void advance(int ms)
    {
        // Moves the manual clock, firing the timers that are due, then drains Qt's queue so the
        // work those timers post reaches the widgets.
        timers_.advance(ms);
        QCoreApplication::processEvents();
    }

    void show(const std::string& call)
    {
        // The tree switches sheets only after its change delay, so the wait is that delay plus 60
        // ms before the check.
        int32_t node = main_->Tree()->FindNodeByCall(call);
        ASSERT_NE(node, cmcTreePort::kNoNode);
        form_->TreeView()->setCurrentItem(form_->TreeView()->Item(node));
        advance(main_->TreeChangeDelay() + 60);
        ASSERT_EQ(main_->CurrentSheet()->CallText(), call);
    }

    [[nodiscard]] QAction* action(int menu, int item) const
    {
        // The first child of the menu root is File. Its menu-th child is the submenu, whose
        // item-th child maps to a QAction through the form's menu port. With kPrint = 5 and kAll =
        // 1, that is the second entry of the sixth File item.
        int32_t at = main_->Menu()->Children(main_->Menu()->Children(cmcMenuPort::kRoot).at(0)).at(size_t(menu));
        return form_->MenuPort()->Action(main_->Menu()->Children(at).at(size_t(item)));
    }
    void choose(int menu, int item)
    {
        QAction* a = action(menu, item);
        // Triggering a disabled action does nothing, so the assert names the action rather than
        // letting a later check fail without a clue.
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
    }
    // Runs the main task until printing ends; the number of ticks it took.
    int ticksUntilDone()
    {
        int ticks = 0;
        // The cap of 1000 ticks ends the loop if printing never stops.
        while (main_->Printing() && ticks < 1000) {
            advance(cuiMain::kMainTaskMs);
            ++ticks;
        }
        return ticks;
    }

    QTemporaryDir dir_;
    testsupport::ScopedTexts texts_;
    testsupport::Responder responder_;
    platform::ManualClock clock_;
    // Built from clock_, which is declared before it and so exists first.
    platform::ManualTimerService timers_{clock_};
    SaveDialog dialogs_;
    ScriptedPrinting printing_;
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;
};

TEST_F(MainPrint, WithoutAPrinterTheMessageShowsAndACancelledSetupPrintsNothing)
{
    main_->SetPrintServices(&printing_);
    show(kMemory);
    printing_.printerInstalled = false;
    choose(kPrint, kCurrent);
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    const platform::MessageRequest& box = responder_.Boxes()[0];
    EXPECT_EQ(box.text, "No printer is found.\nInstall a printer or check the connection, etc.");
    EXPECT_EQ(box.caption, "Pelrun");
    EXPECT_EQ(box.icon, platform::Icon::Stop);
    EXPECT_EQ(printing_.setups, 0);

    printing_.printerInstalled = true;
    // With a printer present but the setup declined, the print ends before any progress dialog
    // shows, and no second box appears.
    printing_.setupAccepted = false;
    choose(kPrint, kAll);
    EXPECT_EQ(printing_.setups, 1);
    EXPECT_TRUE(printing_.progress.empty());
    EXPECT_FALSE(main_->Printing());
    EXPECT_EQ(responder_.Boxes().size(), 1u);
}

TEST_F(MainPrint, TheCurrentSheetPrintsBehindTheProgressDialogUntilCancelled)
{
    main_->SetPrintServices(&printing_);
    // The title page is not printed, so it cannot be chosen.
    EXPECT_EQ(main_->CurrentSheet()->CallText(), "GI_Sheet_TopPage");
    EXPECT_FALSE(action(kPrint, kCurrent)->isEnabled());
    EXPECT_TRUE(action(kPrint, kAll)->isEnabled());

    show(kMemory);
    int pagesSeen = 0;
    bool menuDisabled = true;
    // Runs at each ProcessPending while printing; menuDisabled stays true only if both the Print
    // and the PDF items were disabled every time.
    printing_.betweenPages = [&] {
        ++pagesSeen;
        menuDisabled = menuDisabled && !action(kPrint, kCurrent)->isEnabled() && !action(kPdf, kAll)->isEnabled();
    };
    choose(kPrint, kCurrent);
    EXPECT_EQ(printing_.progress, (std::vector<std::string>{"Print", "Now Printing", "Cancel"}));
    EXPECT_FALSE(printing_.showing) << "closed when done";
    EXPECT_FALSE(main_->Printing());
    EXPECT_TRUE(menuDisabled) << "no second print while one runs";
    EXPECT_TRUE(action(kPrint, kCurrent)->isEnabled());
    const size_t pages = printing_.paper.pages.size();
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(pagesSeen, int(pages) + 1) << "input is let through once the dialog shows, then after every page";
    EXPECT_TRUE(printing_.paper.ended && !printing_.paper.endedCancelled);
    EXPECT_TRUE(printing_.paper.pages[0].Has("145.000000"));
    EXPECT_TRUE(printing_.paper.pages[0].Has(" Memory CH"));

    // Cancel pressed while the first page prints: nothing more comes.
    int calls = 0;
    // The first call comes when the dialog shows and the second after the first page, so
    // cancelling there leaves one page and a cancelled end.
    printing_.betweenPages = [&] {
        if (++calls == 2)
            printing_.cancel();
    };
    choose(kPrint, kCurrent);
    EXPECT_EQ(printing_.paper.pages.size(), 1u);
    EXPECT_TRUE(printing_.paper.endedCancelled);
    EXPECT_FALSE(printing_.showing);
}

TEST_F(MainPrint, AllPrintsOneTreeNodePerTickAndCancelEndsIt)
{
    main_->SetPrintServices(&printing_);
    // Print All does not finish inside trigger: it starts, leaves the dialog showing and goes on
    // one node per main-task tick.
    choose(kPrint, kAll);
    EXPECT_TRUE(main_->Printing());
    EXPECT_TRUE(printing_.showing);
    // Every node takes a tick of its own, printable or not; the last one ends the document.
    EXPECT_EQ(ticksUntilDone(), main_->Tree()->NodeCount());
    EXPECT_FALSE(printing_.showing);
    const std::vector<PaperDevice::Page>& pages = printing_.paper.pages;
    ASSERT_GT(pages.size(), 40u);
    EXPECT_TRUE(pages.front().Has(" Memory CH")) << "the title page and the group pages are NoPrint";
    for (const PaperDevice::Page& page : pages)
        EXPECT_FALSE(page.Has("Cloning Software for Nimbra"));
    EXPECT_TRUE(pages.back().Has(" Common Setting"));

    // Cancelled on the first page: the document ends on that tick.
    int calls = 0;
    printing_.betweenPages = [&] {
        if (++calls == 2)
            printing_.cancel();
    };
    choose(kPrint, kAll);
    EXPECT_EQ(ticksUntilDone(), 4) << "the first printable sheet is the fourth node";
    EXPECT_EQ(printing_.paper.pages.size(), 1u);
    EXPECT_TRUE(printing_.paper.endedCancelled);
}

// No scripted services are installed here, so the form's Qt services write real PDF files into the
// temporary folder.
TEST_F(MainPrint, ExportPdfWritesThePagesPelrunCliWritesBehindTheRealProgressDialog)
{
    show(kMemory);
    const QString memory = dir_.filePath("memory.pdf");
    dialogs_.answers.push_back(memory.toStdString());
    choose(kPdf, kCurrent);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    // The suggested name is the opened varied.icf with its extension changed.
    EXPECT_EQ(dialogs_.asked[0].fileName, "varied.pdf");
    EXPECT_EQ(dialogs_.asked[0].defaultExtension, "pdf");
    EXPECT_EQ(dialogs_.asked[0].filter, "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*");
    EXPECT_EQ(printtest::pageCount(memory), 4);
    for (const char* word : {"Memory CH", "Pelrun Rev.1.2", "Ferx Inc.", "Operating", "145.000000"})
        EXPECT_TRUE(printtest::pageText(memory, 1).contains(word)) << word;

    // All sheets, a tree node per tick, with the progress dialog over the disabled window.
    const QString all = dir_.filePath("all.pdf");
    dialogs_.answers.push_back(all.toStdString());
    choose(kPdf, kAll);
    // While All runs, the real progress dialog exists and is modal; it is gone once printing ends.
    QtPrintProgress* progress = form_->PrintServices()->Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), "Print");
    EXPECT_EQ(progress->Label()->text(), "Now Printing");
    EXPECT_EQ(progress->Button()->text(), "Cancel");
    EXPECT_EQ(QApplication::activeModalWidget(), progress);
    EXPECT_FALSE(QFile::exists(all)) << "the file takes its place only once it is complete";
    ticksUntilDone();
    EXPECT_EQ(form_->PrintServices()->Progress(), nullptr);
    EXPECT_EQ(printtest::pageCount(all), 156) << "as pelrun-cli print --all writes it";

    // A folder that does not exist: the program's file message, nothing written.
    dialogs_.answers.push_back(dir_.filePath("missing/x.pdf").toStdString());
    // The save target's folder does not exist, so opening the file fails and the program's file
    // error box is the only box.
    choose(kPdf, kCurrent);
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(responder_.Boxes()[0].text, "File error.\n\nCannot open the file.");
}

TEST_F(MainPrint, PreviewShowsThePagesInThePreviewWindow)
{
    show(kMemory);
    int pages = -1;
    // A zero-delay timer fires inside the preview dialog's modal loop; it counts the pages and
    // rejects the dialog so that choose() returns.
    QTimer::singleShot(0, [&pages] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>())
            pages = view->pageCount();
        dialog->reject();
    });
    choose(kPreview, kCurrent);
    // The preview's own printer, whatever its page: more than one page, as on A4.
    EXPECT_GT(pages, 1);
    EXPECT_FALSE(main_->Printing());
}

TEST(PrintProgress, IsSizedFromItsLabelAndItsButtonAsksForACancel)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    int cancels = 0;
    QtPrintProgress dialog(&owner, "Print", "Now &Printing", "Cancel", [&cancels] { ++cancels; });
    dialog.show();
    QApplication::processEvents();

    const QSize label = dialog.Label()->size();
    const QSize button = dialog.Button()->size();
    EXPECT_EQ(dialog.Label()->text(), "Now &Printing") << "an ampersand is a letter";
    // A worked example: a 100×20 label gives a 120-wide button. With a 30-high button, the dialog
    // is 200×150, the label sits at (50, 40) and the button at (40, 105).
    EXPECT_EQ(dialog.size(), QSize(2 * label.width(), 3 * (label.height() + button.height())));
    EXPECT_EQ(button.width(), label.width() * 6 / 5);
    EXPECT_EQ(dialog.Label()->y(), 2 * label.height());
    EXPECT_EQ(dialog.Button()->y(), dialog.height() - button.height() * 3 / 2);
    EXPECT_EQ(dialog.Label()->x(), (dialog.width() - label.width()) / 2);
    EXPECT_EQ(dialog.Button()->x(), (dialog.width() - button.width()) / 2);
    EXPECT_TRUE(dialog.Button()->isDefault());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed size";
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The click and Escape each call onCancel once; neither one closes the dialog.
    QTest::mouseClick(dialog.Button(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(dialog.isVisible()) << "it stays until printing stops";
}

} // namespace
