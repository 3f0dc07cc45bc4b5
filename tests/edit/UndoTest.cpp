// Undo and redo in the main window: every change is a step, the Edit menu and the popups offer
// them, and the document, the sheet, the modified flag and the title follow.
#include "tests/edit/EditWindowFixture.h"

#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "cells/indBankIndex.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "ui/QtMenuPort.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace logic;

namespace edittest {
namespace {

const std::string kMemory = "[St_ColCut]GI_Sheet_MemoryCH,0,0";

// Copies the whole image into a byte vector, so document states can be compared with EXPECT_EQ.
std::vector<uint8_t> bytesOf(const cmcEeprom& image)
{
    return std::vector<uint8_t>(image.Data(), image.Data() + image.GetSize());
}

// Reaches Undo and Redo through the menu bar's QActions, looked up by logic, as a menu click
// would.
class Undo : public EditWindow {
protected:
    // The menu bar's item bound to a logic.
    QAction* menuAction(int32_t logic) const
    {
        return form_->MenuPort()->Action(main_->Menu()->FindItemByLogic(logic));
    }
    void undo()
    {
        menuAction(CL_Menu_Edit_Undo)->trigger();
        // Pumps events after the trigger, so any queued work is done before the test asserts.
        QApplication::processEvents();
    }
    void redo()
    {
        menuAction(CL_Menu_Edit_Redo)->trigger();
        QApplication::processEvents();
    }
    [[nodiscard]] bool undoEnabled() const
    {
        // Refreshes the menu states first, so isEnabled reflects the current history rather than
        // the state at the last refresh.
        main_->Menu()->RefreshStates();
        return menuAction(CL_Menu_Edit_Undo)->isEnabled();
    }
    [[nodiscard]] bool redoEnabled() const
    {
        main_->Menu()->RefreshStates();
        return menuAction(CL_Menu_Edit_Redo)->isEnabled();
    }
};

TEST_F(Undo, EachEditIsAStepAndUndoAndRedoEndWhereTheyStarted)
{
    show(kMemory);
    const std::vector<uint8_t> start = bytesOf(image());
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(redoEnabled());

    // Makes two separate steps on row 20: a typed frequency, then Space on duplex. tuned and
    // duplex record the image after each step.
    click(CL_Mch_Freq, 20);
    type("433.5");
    key(Qt::Key_Return);
    const std::vector<uint8_t> tuned = bytesOf(image());
    click(CL_Mch_Dup, 20);
    key(Qt::Key_Space);
    const std::vector<uint8_t> duplex = bytesOf(image());
    EXPECT_TRUE(undoEnabled());
    EXPECT_TRUE(main_->Modified());

    undo();
    EXPECT_EQ(bytesOf(image()), tuned);
    EXPECT_TRUE(redoEnabled());
    undo();
    EXPECT_EQ(bytesOf(image()), start);
    // After two undos the history is empty, so Undo turns off.
    EXPECT_FALSE(undoEnabled());
    // Back at the state that was saved: the document is no longer modified.
    EXPECT_FALSE(main_->Modified());
    // Both redos land back on duplex, which leaves nothing further to redo.
    redo();
    redo();
    EXPECT_EQ(bytesOf(image()), duplex);
    EXPECT_TRUE(main_->Modified());
    EXPECT_FALSE(redoEnabled());

    // The keys of the Edit menu.
    grid().setFocus();
    // Ctrl+Z undoes and Ctrl+Shift+Z redoes. Ctrl+Z followed by Ctrl+Y also ends at duplex, so
    // Ctrl+Y redoes as well.
    QTest::keyClick(&grid(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(bytesOf(image()), tuned);
    QTest::keyClick(&grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(bytesOf(image()), duplex);
    QTest::keyClick(&grid(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&grid(), Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(bytesOf(image()), duplex);
}

TEST_F(Undo, APasteOverAHundredRowsIsOneStepAndTheIndexFollows)
{
    show(kMemory);
    // Channel 0 into bank B slot 3, so that the pasted copies all claim that slot.
    click(CL_Mch_Bank_Group, 0);
    type("b");
    key(Qt::Key_Return);
    click(CL_Mch_Bank_ChNo, 0);
    type("3");
    key(Qt::Key_Return);
    // Entry 0 shows that channel 0 now holds bank index 1, slot 3.
    ASSERT_EQ(BankIndexEntry(image(), 1, 3), 0);
    const std::vector<uint8_t> before = bytesOf(image());
    // The step count before the paste, so the paste can be shown to add exactly one step.
    const size_t steps = main_->History().UndoCount();

    click(CL_Mch_Freq, 0);
    key(Qt::Key_C, Qt::ControlModifier);
    // Ten Shift+PageDown presses stretch the selection down from row 0. The paste must reach at
    // least channel 99, which the next check reads.
    for (int page = 0; page < 10; ++page)
        key(Qt::Key_PageDown, Qt::ShiftModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(channel(datCh::KindChannel, 99).Frequency, channel(datCh::KindChannel, 0).Frequency);
    // The pasted rows all claim bank 1, slot 3, so the index marks that slot as kConflict.
    EXPECT_EQ(BankIndexEntry(image(), 1, 3), bankindex::kConflict);
    EXPECT_EQ(main_->History().UndoCount(), steps + 1);

    undo();
    EXPECT_EQ(bytesOf(image()), before);
    EXPECT_EQ(BankIndexEntry(image(), 1, 3), 0) << "the bank link index is rebuilt";
}

TEST_F(Undo, SortingFromThePopupIsOneStepAndTheBankSlotGoesWithItsChannel)
{
    show(kMemory);
    // Channel 0 on 500 MHz in bank B slot 3: the highest frequency of the hundred.
    click(CL_Mch_Freq, 0);
    type("500");
    key(Qt::Key_Return);
    click(CL_Mch_Bank_Group, 0);
    type("b");
    key(Qt::Key_Return);
    click(CL_Mch_Bank_ChNo, 0);
    type("3");
    key(Qt::Key_Return);
    const std::vector<uint8_t> before = bytesOf(image());
    const size_t steps = main_->History().UndoCount();
    std::vector<uint32_t> inUse;
    // Collects the other in-use rows, which must already be ascending. After the sort they fill
    // rows 0 to last-1, and channel 0's 500 MHz follows at row last. For example, rows 1, 2 and 5
    // in use give last = 3.
    for (int row = 1; row < 100; ++row)
        if (channel(datCh::KindChannel, row).InUse())
            inUse.push_back(channel(datCh::KindChannel, row).Frequency);
    ASSERT_GE(inUse.size(), 2u);
    ASSERT_TRUE(std::is_sorted(inUse.begin(), inUse.end()));

    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, at(CL_Mch_Freq, 1));
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    QAction* sort = nullptr;
    for (QAction* action : popup->actions())
        if (action->text().startsWith("Sort by Frequency"))
            sort = action;
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->isEnabled());
    sort->trigger();
    popup->close();
    QApplication::processEvents();

    const int last = int(inUse.size());
    for (int row = 0; row < last; ++row)
        EXPECT_EQ(channel(datCh::KindChannel, row).Frequency, inUse[size_t(row)]) << row;
    EXPECT_EQ(channel(datCh::KindChannel, last).Frequency, 500000000u);
    // The bank slot moved with its channel, so the index entry now points at row last.
    EXPECT_EQ(BankIndexEntry(image(), 1, 3), last);
    EXPECT_EQ(main_->History().UndoCount(), steps + 1);
    EXPECT_EQ(sheet().CellAt(grid().Col(), grid().Row()).argument, 1) << "the cursor stays on its row";

    undo();
    EXPECT_EQ(bytesOf(image()), before);
    EXPECT_EQ(BankIndexEntry(image(), 1, 3), 0);
}

TEST_F(Undo, PresetTablesPopupItemsSavedStateAndNewDocuments)
{
    // The preset TV table is one step.
    const std::vector<uint8_t> start = bytesOf(image());
    // Runs the command on main_ directly, then lets deferred work finish.
    main_->Run(cmcMainOps::Command::PresetTv, 0);
    advance(60);
    ASSERT_NE(bytesOf(image()), start);
    undo();
    EXPECT_EQ(bytesOf(image()), start);
    // Reapplies the preset, so the popup's Undo below has a step to take back.
    redo();

    // The popup menus offer Undo too.
    show(kMemory);
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, at(CL_Mch_Freq, 0));
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    QAction* popupUndo = nullptr;
    for (QAction* action : popup->actions())
        if (action->text().startsWith("Undo"))
            popupUndo = action;
    ASSERT_NE(popupUndo, nullptr);
    EXPECT_TRUE(popupUndo->isEnabled());
    popupUndo->trigger();
    popup->close();
    QApplication::processEvents();
    EXPECT_EQ(bytesOf(image()), start);

    // After a save, undoing past it makes the document modified again.
    QTemporaryDir dir;
    // Redoes before saving, so the saved state includes the preset table. Undoing then leaves the
    // saved state and redoing returns to it.
    redo();
    // Saves into a temporary directory that is removed when dir goes out of scope.
    ASSERT_TRUE(main_->Save(dir.path().toStdString() + "/tv.icf"));
    EXPECT_FALSE(main_->Modified());
    undo();
    EXPECT_TRUE(main_->Modified());
    redo();
    EXPECT_FALSE(main_->Modified());

    // A new document starts a new history.
    ASSERT_TRUE(main_->FileNew());
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(redoEnabled());
}

TEST_F(Undo, TheHistoryHoldsMoreThanAHundredSteps)
{
    show(kMemory);
    const std::vector<uint8_t> start = bytesOf(image());
    click(CL_Mch_Dup, 0);
    // Each of the 120 Space presses on row 0's duplex is its own step. A count of exactly 120
    // shows that none were dropped past 100, and 120 undos must return to start.
    for (int i = 0; i < 120; ++i)
        key(Qt::Key_Space);
    EXPECT_EQ(main_->History().UndoCount(), 120u);
    for (int i = 0; i < 120; ++i)
        undo();
    EXPECT_EQ(bytesOf(image()), start);
}

} // namespace
} // namespace edittest
