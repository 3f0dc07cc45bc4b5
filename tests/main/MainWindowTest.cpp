// The main window as a user meets it: the real form on the offscreen platform, with the
// timers on the manual clock so that the tree's selection delay and the main task are exact.
#include "app/HelpWindow.h"
#include "app/MainForm.h"
#include "cells/indActiveCell.h"
#include "markup/NameTables.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "markup/cuiToolBar.h"
#include "markup/cuiTree.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "ui/QtMenuPort.h"
#include "ui/QtTreeView.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The calls of the memory-channel sheets that start at channels 100 and 200. The tree's nodes
// carry these calls, and the shown sheet reports them as its CallText.
const std::string kHundred = "[St_ColCut]GI_Sheet_MemoryCH,0,100";
const std::string kTwoHundred = "[St_ColCut]GI_Sheet_MemoryCH,0,200";

// A cell logic as the active cell will be: sheet calls through the main window's operations,
// and the warning list reporting an error for channels 100..199.
class CheckingLogic : public cmcCellHandler {
public:
    // Cells without a cell object are ignored. A CallSheet cell activated with command 13 opens
    // its sheet through the main window's operations and consumes the call. Display of the channel
    // check marks an error, and the Paste item gets Flag 2, which shows it disabled.
    int Dispatch(clsSheetCellId& id, int mode) override
    {
        if (!id.cell)
            return Nothing;
        if (id.cell->logic == LookupLogic("CallSheet") && mode == Activation && id.command == 13) {
            // A CallSheet cell without logic text asks for the sheet with an empty call.
            MainOps().ShowSheet(id.cell->logicText.value_or(std::string()));
            return Consumed;
        }
        if (mode == Display && id.cell->logic == LookupLogic("CL_Check_MemoryCH1"))
            id.Set(clsSheetCellId::ErrorMark, true);
        if (mode == Display && id.cell->logic == LookupLogic("CL_PMenu_Paste"))
            id.cell->SetFlag(2, true); // nothing to paste
        return Nothing;
    }
};

// Builds the whole environment each test needs: texts, empty settings, manual clock and timers,
// event manager and a settings environment. The window is opened only by Open. TearDown undoes the
// setup in reverse, removing the form and main object while the environment, events and timers
// they use still exist.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // japanese_ is set in a derived fixture's constructor, which runs before SetUp, so the
        // language is fixed here once per test.
        texts_ = std::make_unique<testsupport::ScopedTexts>(japanese_ ? testsupport::ScopedTexts::Language::Japanese
                                                                      : testsupport::ScopedTexts::Language::English);
        testsupport::ClearSettings();
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        // The screen size is fixed at 1024 x 768, so the window's placement does not depend on the
        // machine running the tests.
        environ_ = std::make_unique<indEnviron>("Ferx Pelrun Main Window Test", "", std::vector<std::string>{},
                                                [] { return indEnviron::ScreenSize{1024, 768}; });
        SetEnviron(environ_.get());
        environ_->WindowLeft = 20;
        environ_->WindowTop = 20;
        environ_->WindowWidth = 900;
        environ_->WindowHeight = 600;
        // A 180-pixel tree panel and a 900 x 600 window at (20, 20), which the splitter test
        // overrides before Open.
        environ_->SplitterPosition = 180;
        environ_->Language = japanese_ ? 1 : 0;
    }

    // Kept out of SetUp so that a test can first change the environment or install an active-cell
    // factory, as several tests below do.
    void Open()
    {
        main_ = std::make_unique<indMain>();
        form_ = std::make_unique<MainForm>(*environ_, main_.get());
        form_->show();
        // Lets the timers that fall due within the first 60 ms fire and the Qt events settle
        // before the test inspects the window.
        advance(60);
    }

    void TearDown() override
    {
        // The form is reset before main_ because it was built with a pointer to main_.
        form_.reset();
        main_.reset();
        // Removes any active-cell factory a test installed, so the next test starts without it.
        SetActiveCellFactory({});
        environ_->ValidMarker = 0; // keep the test's settings out of the store
        SetEnviron(nullptr);
        environ_.reset();
        SetEvMan(nullptr);
        events_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Moves the manual clock, firing the timers that fall due, then processes the Qt events those
    // timers posted.
    void advance(int ms)
    {
        timers_.advance(ms);
        QCoreApplication::processEvents();
    }

    void selectNode(const std::string& call)
    {
        int32_t node = main_->Tree()->FindNodeByCall(call);
        ASSERT_NE(node, cmcTreePort::kNoNode) << call;
        // Sets the current item in the Qt view, as a user's click would; the sheet follows only
        // after the tree's change delay.
        form_->TreeView()->setCurrentItem(form_->TreeView()->Item(node));
    }

    [[nodiscard]] std::string shownCall() const
    {
        return main_->CurrentSheet() ? main_->CurrentSheet()->CallText() : std::string("(none)");
    }

    // The menu item under the top item `top` at the path of child positions.
    [[nodiscard]] int32_t item(std::initializer_list<int> path) const
    {
        int32_t at = cmcMenuPort::kRoot;
        for (int i : path)
            at = main_->Menu()->Children(at).at(size_t(i));
        return at;
    }
    [[nodiscard]] QAction* action(std::initializer_list<int> path) const { return form_->MenuPort()->Action(item(path)); }

    bool japanese_ = false;
    std::unique_ptr<testsupport::ScopedTexts> texts_;
    testsupport::Responder responder_;
    platform::ManualClock clock_;
    platform::ManualTimerService timers_{clock_};
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;
};

} // namespace

TEST_F(MainWindow, MenuBarHasTheEightMenusWithTheirEntriesShortcutsAndStates)
{
    // An ampersand in the file name has to come back doubled in the menu, so that it does not act
    // as a mnemonic.
    environ_->Recent.AddToFront("/data/a&b.icf");
    Open();
    std::vector<QString> top;
    for (int32_t handle : main_->Menu()->Children(cmcMenuPort::kRoot))
        top.push_back(form_->MenuPort()->Action(handle)->text());
    EXPECT_EQ(top, (std::vector<QString>{"&File", "&Edit", "&View", "COM &Port", "&Clone", "Vo&ice", "&Option", "&Help"}));
    EXPECT_EQ(form_->menuBar()->actions().size(), 8);

    EXPECT_EQ(action({0, 0})->text(), "&New");
    EXPECT_EQ(action({0, 0})->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(action({0, 16})->shortcut(), QKeySequence("Alt+F4"));
    EXPECT_EQ(action({7, 0})->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_NE(action({2, 0})->menu(), nullptr) << "Font Size opens a sub-menu";
    EXPECT_EQ(action({6, 0})->menu()->actions().size(), 18);

    // What this window can do is enabled.
    EXPECT_TRUE(action({0, 0})->isEnabled());
    for (int item : {0, 1, 3})
        EXPECT_TRUE(action({4, item})->isEnabled()) << "Clone menu item " << item;
    EXPECT_TRUE(action({3, 0})->isEnabled()) << "COM Port > Setting...";
    for (int item : {0, 1, 3, 4})
        EXPECT_TRUE(action({5, item})->isEnabled()) << "Voice menu item " << item;
    EXPECT_TRUE(action({6, 2})->isChecked()) << "Backup Before Write";
    EXPECT_TRUE(action({6, 3})->isChecked()) << "Verify After Write";
    EXPECT_TRUE(action({0, 16})->isEnabled());
    EXPECT_TRUE(action({2, 2})->isEnabled());
    EXPECT_TRUE(action({2, 2})->isChecked()) << "the toolbar shows";
    EXPECT_TRUE(action({2, 0, 2})->isChecked()) << "100 %";
    EXPECT_FALSE(action({2, 0, 1})->isChecked());
    EXPECT_TRUE(action({7, 2})->isEnabled());
    // Recent files: the one stored shows its name, the empty ones after it are hidden.
    EXPECT_EQ(action({0, 11})->text(), "&1 /data/a&&b.icf");
    // Only one recent file is stored, so the second recent entry is both hidden and disabled.
    EXPECT_TRUE(action({0, 12})->isVisible() == false && !action({0, 12})->isEnabled());
    EXPECT_TRUE(action({0, 11})->isEnabled());

    // Every toolbar button that is not a separator is enabled.
    for (const cuiToolBar::Button& button : main_->ToolBar()->Buttons())
        EXPECT_TRUE(button.separator || button.enabled) << button.hint;
    EXPECT_EQ(form_->windowTitle(), "Untitled - Pelrun");
}

TEST_F(MainWindow, TreeHasItsNodesPicturesAndTheReceiversName)
{
    Open();
    cuiTree& tree = *main_->Tree();
    ASSERT_EQ(tree.NodeCount(), 47);
    EXPECT_EQ(form_->TreeView()->topLevelItem(0)->text(0), "Nimbra");
    std::map<int32_t, int> pictures;
    for (int32_t n = 0; n < tree.NodeCount(); ++n)
        ++pictures[tree.CellOf(n).imageIndex];
    // Of the 47 nodes, one uses picture 0, three use picture 1 and the remaining 43 use picture 2.
    EXPECT_EQ(pictures, (std::map<int32_t, int>{{0, 1}, {1, 3}, {2, 43}}));
    EXPECT_TRUE(tree.Children(tree.FindNodeByCall(kHundred)).empty());
    EXPECT_TRUE(tree.Children(tree.FindNodeByCall("[St_CCBank]GI_Sheet_BankCH,28")).empty());
    EXPECT_EQ(form_->TreeView()->Item(tree.FindNodeByCall("[St_CCBank]GI_Sheet_BankCH,3"))->text(0), "A:")
        << "bank captions come from the image's bank names";
    // Padded captions keep their padding, in blanks as wide as the digits they stand for.
    const QString figure(QChar(0x2007));
    EXPECT_EQ(form_->TreeView()->Item(tree.FindNodeByCall("[St_ColCut]GI_Sheet_MemoryCH,0,0"))->text(0),
              figure + figure + "0 -" + figure + figure + "99");
    EXPECT_EQ(form_->TreeView()->Item(tree.FindNodeByCall(kHundred))->text(0), "100 -" + figure + "199");
    EXPECT_EQ(shownCall(), "GI_Sheet_TopPage");
}

TEST_F(MainWindow, SelectingANodeShowsItsSheetAfterTheDelayAndNotBefore)
{
    Open();
    ASSERT_EQ(main_->TreeChangeDelay(), 200);
    selectNode(kHundred);
    advance(199);
    EXPECT_EQ(shownCall(), "GI_Sheet_TopPage");
    advance(1);
    ASSERT_EQ(shownCall(), kHundred);
    // The hundred's sheet counts its channels from 100, and its first data row, grid row 5, is
    // channel 100.
    EXPECT_EQ(main_->CurrentSheet()->ArgumentBase(), 100);
    EXPECT_EQ(main_->CurrentSheet()->CellAt(0, 5).argument, 100) << "the first row is channel 100";

    // Moving on before the delay ends shows only the last node.
    selectNode(kTwoHundred);
    advance(150);
    selectNode("[St_CCBank]GI_Sheet_TVCH,30");
    advance(150);
    EXPECT_EQ(shownCall(), kHundred);
    advance(60);
    EXPECT_EQ(shownCall(), "[St_CCBank]GI_Sheet_TVCH,30");
}

TEST_F(MainWindow, TheNodeOfTheSheetAlreadyShownDoesNotRebuildIt)
{
    Open();
    selectNode("GI_Sheet_TreeTop"); // Memory CH
    advance(200);
    ASSERT_EQ(shownCall(), "GI_Sheet_TreeTop");
    size_t closedBefore = main_->SheetHistory().size();
    // Node 2 carries the same call as Memory CH, so the sheet already shown is kept rather than
    // closed and reopened.
    form_->TreeView()->setCurrentItem(form_->TreeView()->Item(2)); // All: the same call
    advance(400);
    EXPECT_EQ(shownCall(), "GI_Sheet_TreeTop");
    EXPECT_EQ(main_->SheetHistory().size(), closedBefore) << "the sheet was never closed";
}

TEST_F(MainWindow, ReturningToASheetRestoresItsPositionAndSelectedCell)
{
    Open();
    selectNode(kHundred);
    advance(200);
    cuiSheet* sheet = main_->CurrentSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->SelectCell(6, 80);
    cmcGridPort& grid = *sheet->Grid();
    int32_t top = grid.TopRow(), row = grid.Row(), col = grid.Col();
    ASSERT_EQ(row, 80);
    // A top row above 5 shows the grid has scrolled to reach row 80, so restoring the top row
    // below is a real check.
    ASSERT_GT(top, 5);

    selectNode(kTwoHundred);
    advance(200);
    ASSERT_EQ(shownCall(), kTwoHundred);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->Row(), 5) << "a sheet seen for the first time starts at the top";
    selectNode(kHundred);
    advance(200);
    ASSERT_EQ(shownCall(), kHundred);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->TopRow(), top);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->Row(), row);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->Col(), col);
    // The front of the history is the sheet left most recently, and each sheet keeps one entry
    // however often it is visited.
    EXPECT_EQ(main_->SheetHistory().front().callText, kTwoHundred);
    EXPECT_EQ(main_->SheetHistory().size(), 3u) << "one entry per sheet: top page, 100, 200";
}

TEST_F(MainWindow, FiveEditsWithinAQuarterSecondCauseOneWarningRefresh)
{
    Open();
    // Counter::count is a plain function with no captures, so the count lives in a static that is
    // reset at the start of each run.
    static int refreshed;
    refreshed = 0;
    struct Counter {
        static void count(void*, const cmcEvent& e)
        {
            if (e.id == cuiMain::EvWarningsRefreshed)
                ++refreshed;
        }
    };
    EvMan().Register(&Counter::count, nullptr);
    // Requests at 0, 40, 80, 120 and 160 ms, then 40 more ms, which ends at 200 ms. Each request
    // restarts the wait, so nothing fires 240 ms after the last request. One refresh fires by 320
    // ms after it, and none after that.
    for (int edit = 0; edit < 5; ++edit) {
        main_->ScheduleWarningRefresh();
        advance(40);
    }
    advance(200); // 240 ms after the last edit
    EXPECT_EQ(refreshed, 0);
    advance(80);
    EXPECT_EQ(refreshed, 1);
    advance(1000);
    EXPECT_EQ(refreshed, 1);
    EvMan().Unregister(&Counter::count, nullptr);
}

TEST_F(MainWindow, ACollapsedNodeCarriesTheOverlayOfAMarkedChild)
{
    // The factory is installed before Open, so the tree's first marks already come from
    // CheckingLogic's error on channels 100 to 199.
    SetActiveCellFactory([] { return std::make_unique<CheckingLogic>(); });
    Open();
    cuiTree& tree = *main_->Tree();
    int32_t hundred = tree.FindNodeByCall(kHundred);
    EXPECT_EQ(tree.Overlay(1), cuiTree::kErrorOverlay) << "Memory CH, collapsed";
    EXPECT_EQ(tree.Overlay(hundred), cuiTree::kErrorOverlay);
    EXPECT_EQ(tree.Overlay(0), cmcTreePort::kNoOverlay);
    QIcon marked = form_->TreeView()->Item(1)->icon(0);

    // Opening Memory CH moves the mark down to the collapsed "All".
    form_->TreeView()->Item(1)->setExpanded(true);
    EXPECT_EQ(tree.Overlay(1), cmcTreePort::kNoOverlay);
    EXPECT_EQ(tree.Overlay(2), cuiTree::kErrorOverlay);
    EXPECT_NE(form_->TreeView()->Item(1)->icon(0).cacheKey(), marked.cacheKey());

    // The sheet calls go through the installed cell logic.
    selectNode(kHundred);
    advance(200);
    EXPECT_EQ(shownCall(), kHundred);
}

TEST_F(MainWindow, TheSheetsPopupMenuTakesItsItemStatesFromTheCellLogic)
{
    SetActiveCellFactory([] { return std::make_unique<CheckingLogic>(); });
    Open();
    selectNode(kHundred);
    advance(200);
    form_->activateWindow();
    // F6 moves the focus from the tree to the sheet's grid, which the popup menu belongs to.
    QTest::keyClick(form_.get(), Qt::Key_F6);
    ASSERT_TRUE(form_->SheetPanel()->Grid()->hasFocus());
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    std::map<QString, bool> enabled;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            enabled[a->text().section(QLatin1Char('\t'), 0, 0)] = a->isEnabled();
    EXPECT_FALSE(enabled.at("Paste"));
    EXPECT_TRUE(enabled.at("Copy"));
    EXPECT_TRUE(enabled.at("Edit..."));
}

TEST_F(MainWindow, HelpOfACellOpensItsPageByTopicAndSheetKind)
{
    Open();
    auto cell = [](const char* category, const char* logic) {
        cmcCellObj c;
        c.category = LookupCategory(category);
        c.logic = LookupLogic(logic);
        return c;
    };
    // The same logic gives a different help topic on each kind of sheet, and the null cell gives
    // topic 0.
    EXPECT_EQ(main_->HelpContext(cell("CT_Conv", "CL_Mch_Freq")), 21);
    EXPECT_EQ(main_->HelpContext(cell("CT_AmwCh", "CL_Mch_Freq")), 14) << "the auto-write sheet's own topic";
    EXPECT_EQ(main_->HelpContext(cell("CT_TvCh", "CL_Mch_Freq")), 34);
    EXPECT_EQ(main_->HelpContext(cell("CT_Null", "CL_Null")), 0);

    main_->ShowHelp(cell("CT_Conv", "CL_Mch_Freq"));
    ASSERT_NE(form_->Help(), nullptr);
    EXPECT_TRUE(form_->Help()->isVisible());
    // The help page file is named after the topic number, here 21.html.
    EXPECT_TRUE(form_->Help()->Browser()->source().toString().endsWith("21.html"));
}

TEST_F(MainWindow, HelpInACellsPopupMenuOpensThePageOfTheCellsField)
{
    // Uses the program's own cell logic instead of a test logic, so popup states and help topics
    // are the real ones.
    InstallProgramActiveCell(*environ_);
    Open();
    selectNode(kHundred);
    advance(200);
    cuiSheet& sheet = *main_->CurrentSheet();
    const int32_t tone = LookupLogic("CL_Mch_Decode");
    std::optional<cmcCellObj> toneCell;
    // Row 5 is the first channel row; the search picks and selects the first column whose cell has
    // the Tone logic.
    for (int32_t c = 0; c < sheet.ColCount() && !toneCell; ++c)
        if (sheet.CellAt(c, 5).logic == tone) {
            sheet.SelectCell(c, 5);
            toneCell = sheet.CellAt(c, 5);
        }
    ASSERT_TRUE(toneCell);
    const int32_t context = main_->HelpContext(*toneCell);
    ASSERT_GT(context, 1) << "Tone has a page of its own, not the contents";

    form_->activateWindow();
    QTest::keyClick(form_.get(), Qt::Key_F6);
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    QAction* help = nullptr;
    for (QAction* a : popup->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == "Help")
            help = a;
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    help->trigger();
    ASSERT_NE(form_->Help(), nullptr);
    EXPECT_TRUE(form_->Help()->isVisible());
    EXPECT_TRUE(form_->Help()->Browser()->source().toString().endsWith(QString::number(context) + ".html"))
        << form_->Help()->Browser()->source().toString().toStdString();
}

TEST_F(MainWindow, CommandsShowDisabledWhereTheyCanDoNothing)
{
    InstallProgramActiveCell(*environ_);
    Open();
    QAction* information = nullptr;
    // Item {4} is the Clone top-level item; its sub-menu's actions are searched by their exact
    // text.
    for (QAction* a : action({4})->menu()->actions())
        if (a->text() == "&Information")
            information = a;
    ASSERT_NE(information, nullptr);
    EXPECT_TRUE(information->isEnabled()) << "the clone commands work";
    for (const cuiToolBar::Button& button : main_->ToolBar()->Buttons())
        EXPECT_TRUE(button.separator || button.enabled) << button.hint;

    selectNode(kHundred);
    advance(200);
    form_->activateWindow();
    QTest::keyClick(form_.get(), Qt::Key_F6);
    ASSERT_TRUE(form_->SheetPanel()->Grid()->hasFocus());
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    std::map<QString, bool> enabled;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            enabled[a->text().section(QLatin1Char('\t'), 0, 0)] = a->isEnabled();
    // The first row of the hundred cannot go up; nothing is copied or done yet.
    EXPECT_EQ(enabled, (std::map<QString, bool>{{"Edit...", true},
                                                 {"Copy", true},
                                                 {"Paste", false},
                                                 {"Up", false},
                                                 {"Down", true},
                                                 {"Clear", true},
                                                 {"Delete", true},
                                                 {"Insert", true},
                                                 {"Sort by Frequency", true},
                                                 {"Sort by Name", true},
                                                 {"Undo", false},
                                                 {"Redo", false},
                                                 {"Help", true}}));
}

TEST_F(MainWindow, AStoredSplitterPositionBelowEightGivesAnEightPixelPanel)
{
    // Three pixels is below the 8-pixel minimum, so the tree panel opens at 8 pixels wide.
    environ_->SplitterPosition = 3;
    Open();
    EXPECT_EQ(form_->Splitter()->sizes().value(0), 8);
    EXPECT_EQ(form_->Splitter()->handleWidth(), 3);
    form_->Splitter()->setSizes({150, 600});
    form_->setGeometry(30, 40, 800, 500);
    // Closing writes the current splitter size and window geometry back into the environment.
    form_->close();
    EXPECT_EQ(environ_->SplitterPosition, 150);
    EXPECT_EQ(environ_->WindowLeft, 30);
    EXPECT_EQ(environ_->WindowHeight, 500);
}

TEST_F(MainWindow, FontSizeRebuildsTheSameSheetInPlaceOnTheNextTick)
{
    Open();
    selectNode(kHundred);
    advance(200);
    main_->CurrentSheet()->SelectCell(4, 70);
    int32_t top = main_->CurrentSheet()->Grid()->TopRow();
    int32_t height = main_->CurrentSheet()->RowHeights().at(6);

    // Picking 80 % stores the percentage and closes the current sheet at once; 50 ms later the
    // same call is rebuilt with smaller rows and the same selected row and top row.
    action({2, 0, 1})->trigger(); // 80 %
    EXPECT_EQ(environ_->FontSizePercentage, 80);
    EXPECT_EQ(main_->CurrentSheet(), nullptr);
    advance(50);
    ASSERT_EQ(shownCall(), kHundred);
    EXPECT_LT(main_->CurrentSheet()->RowHeights().at(6), height);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->Row(), 70);
    EXPECT_EQ(main_->CurrentSheet()->Grid()->TopRow(), top);
    EXPECT_TRUE(action({2, 0, 1})->isChecked());
    EXPECT_FALSE(action({2, 0, 2})->isChecked());
    // Only the ticked size shows a check box; the one ticked before looks like the others again.
    for (QAction* size : action({2, 0})->menu()->actions())
        EXPECT_EQ(size->isCheckable(), size->isChecked()) << size->text().toStdString();
}

TEST_F(MainWindow, ToolbarAboutHelpAndExitFromTheMenus)
{
    Open();
    // The toolbar item toggles: the first trigger hides the toolbar and stores 0, and the second
    // shows it again.
    action({2, 2})->trigger();
    EXPECT_EQ(environ_->ToolbarVisible, 0);
    EXPECT_FALSE(form_->ToolBarWidget()->isVisible());
    EXPECT_FALSE(action({2, 2})->isChecked());
    action({2, 2})->trigger();
    EXPECT_TRUE(form_->ToolBarWidget()->isVisible());

    action({7, 2})->trigger();
    // The responder collects message boxes instead of showing them, so the About box can be read
    // as caption and text.
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(responder_.Boxes()[0].caption, "About Pelrun");
    EXPECT_NE(responder_.Boxes()[0].text.find("Pelrun Rev.1.2"), std::string::npos);
    EXPECT_NE(responder_.Boxes()[0].text.find("F6"), std::string::npos);

    action({7, 0})->trigger(); // Help Contents
    ASSERT_NE(form_->Help(), nullptr);
    EXPECT_TRUE(form_->Help()->isVisible());
    EXPECT_EQ(form_->Help()->windowTitle(), "Pelrun help");
    EXPECT_TRUE(form_->Help()->Browser()->toPlainText().contains("Working with sheets"));

    // Exit hides the main window and its help window and leaves main_ with no current sheet and no
    // tree.
    action({0, 16})->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->Help()->isVisible()) << "the help window goes with the program";
    EXPECT_EQ(main_->CurrentSheet(), nullptr);
    EXPECT_EQ(main_->Tree(), nullptr);
}

TEST_F(MainWindow, TheHelpWindowClosesWithEscapeCtrlWAndItsCloseButton)
{
    Open();
    // Reopens the help window before each way of closing it. The same window object is reused, so
    // the pointer from the first call stays in use.
    auto open = [&] {
        action({7, 0})->trigger(); // Help > Contents
        HelpWindow* help = form_->Help();
        EXPECT_TRUE(help && help->isVisible());
        // The offscreen platform leaves activation to the test, as a window manager would do it.
        QApplication::setActiveWindow(help);
        return help;
    };
    HelpWindow* help = open();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CloseButton()->text(), "Close");
    QTest::keyClick(help->Browser(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    open();
    QTest::keyClick(help->Browser(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(help->isVisible());
    open();
    QTest::mouseClick(help->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    // Closing the help window in any of the three ways leaves the main window open.
    EXPECT_TRUE(form_->isVisible());
}

class JapaneseMainWindow : public MainWindow {
protected:
    // Runs before SetUp, so the texts and the environment's language are Japanese from the start.
    JapaneseMainWindow() { japanese_ = true; }
};

TEST_F(JapaneseMainWindow, TheAboutBoxAndTheHelpWindowSpeakJapanese)
{
    Open();
    action({7, 2})->trigger(); // Help > About
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(platform::toQString(responder_.Boxes()[0].caption), QString::fromUtf8("Pelrun について"));
    QString text = platform::toQString(responder_.Boxes()[0].text);
    EXPECT_TRUE(text.startsWith("Pelrun Rev.1.2\nFerx Inc.\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("クローンソフトウェア"))) << text.toStdString();
    EXPECT_FALSE(text.contains("Cloning software"));

    action({7, 0})->trigger();
    ASSERT_NE(form_->Help(), nullptr);
    EXPECT_EQ(form_->Help()->CloseButton()->text(), QString::fromUtf8("閉じる"));
}

TEST_F(JapaneseMainWindow, TheDtcsPolarityColumnHoldsItsWidestValueClearOfTheRule)
{
    Open();
    selectNode(kHundred);
    advance(200);
    cuiSheet& sheet = *main_->CurrentSheet();
    const int32_t polarity = LookupLogic("CL_Mch_DTCS_Polarity");
    int32_t col = -1;
    for (int32_t c = 0; c < sheet.ColCount() && col < 0; ++c)
        if (sheet.CellAt(c, 5).logic == polarity)
            col = c;
    ASSERT_GE(col, 0);
    // Measures with the cell's effective font on the grid's measuring canvas, the same font the
    // column is drawn with.
    const cmcFont* font = EffectiveFont(sheet.CellAt(col, 5));
    ASSERT_NE(font, nullptr);
    cmcCanvas& canvas = sheet.Grid()->MeasureCanvas();
    canvas.SetFont(*font);
    // Right-aligned 4 pixels from the right rule, the widest value keeps 4 pixels from the left.
    EXPECT_GE(sheet.Grid()->ColWidth(col), canvas.TextExtent("Reverse").width + 8);
}

TEST_F(MainWindow, ArrowKeysWalkTheTreeAndF6MovesToTheSheet)
{
    Open();
    QtTreeView* tree = form_->TreeView();
    form_->activateWindow();
    tree->setFocus();
    // Each key press moves the selection and restarts the 200 ms delay. At 100 ms after the last
    // press the top page still shows. At 200 ms the call of All shows, which is the same call as
    // Memory CH.
    QTest::keyClick(tree, Qt::Key_Down); // Memory CH
    QTest::keyClick(tree, Qt::Key_Right); // open it
    QTest::keyClick(tree, Qt::Key_Down); // All
    advance(100);
    EXPECT_EQ(shownCall(), "GI_Sheet_TopPage");
    advance(100);
    EXPECT_EQ(shownCall(), "GI_Sheet_TreeTop");
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down); // 0 - 99
    QTest::keyClick(tree, Qt::Key_Down); // 100 - 199
    advance(200);
    EXPECT_EQ(shownCall(), kHundred);

    // F6 moves the focus from the tree to the grid, and pressing it again moves the focus back to
    // the tree.
    QTest::keyClick(form_.get(), Qt::Key_F6);
    EXPECT_TRUE(form_->SheetPanel()->Grid()->hasFocus());
    QTest::keyClick(form_.get(), Qt::Key_F6);
    EXPECT_TRUE(tree->hasFocus());
}
