// Editing as a user does it: real keys and clicks on the sheets of the main form, the selection
// window, and what each edit leaves in the document, the sheet and the title.
#include "tests/edit/EditWindowFixture.h"

#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "markup/cuiSheet.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

using namespace logic;

namespace edittest {
namespace {

const std::string kMemory = "[St_ColCut]GI_Sheet_MemoryCH,0,0";

std::vector<uint8_t> bytesOf(const cmcEeprom& image)
{
    return std::vector<uint8_t>(image.Data(), image.Data() + image.GetSize());
}

using Editing = EditWindow;

TEST_F(Editing, ATypedFrequencyGoesThroughTheInPlaceEditorIntoTheDocument)
{
    show(kMemory);
    ASSERT_FALSE(channel(datCh::KindChannel, 10).InUse());
    click(CL_Mch_Freq, 10);
    type("145.1");
    QPlainTextEdit* editor = form_->SheetPanel()->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), "145.1");
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    datCh tuned = channel(datCh::KindChannel, 10);
    EXPECT_TRUE(tuned.InUse());
    EXPECT_EQ(tuned.Frequency, 145100000u);
    EXPECT_TRUE(main_->Modified());
    EXPECT_EQ(form_->windowTitle().toStdString().find("Untitled"), 0u);

    // Escape in the editor leaves the value as it was.
    click(CL_Mch_Freq, 10);
    type("7");
    key(Qt::Key_Escape);
    EXPECT_EQ(channel(datCh::KindChannel, 10).Frequency, 145100000u);
    // A key on another field of an empty row goes to its frequency first.
    click(CL_Mch_Dup, 11);
    type("4");
    ASSERT_TRUE(editor->isVisible());
    key(Qt::Key_Return);
    EXPECT_EQ(channel(datCh::KindChannel, 11).Frequency, 4000000u);
}

TEST_F(Editing, TheSelectionWindowChoosesByKeyAndByClickAndEscapeKeepsTheValue)
{
    show(kMemory);
    const std::vector<uint8_t> before = bytesOf(image());
    click(CL_Mch_Dup, 2);
    const QPoint cell = grid().viewport()->mapToGlobal(at(CL_Mch_Dup, 2));
    key(Qt::Key_Return);
    cuiFlector* flector = openFlector();
    ASSERT_NE(flector, nullptr);
    // Beside the cell: 8 pixels right of its left edge, below it.
    const cmcRect rect = grid().CellRect(grid().Col(), grid().Row());
    EXPECT_EQ(flector->geometry().left(), cell.x() - rect.Width() / 2 + 8);
    EXPECT_GE(flector->geometry().top(), cell.y());

    key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(openFlector(), nullptr);
    EXPECT_EQ(bytesOf(image()), before);

    // Down and Enter choose the next option.
    key(Qt::Key_Return);
    ASSERT_NE(openFlector(), nullptr);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(openFlector(), nullptr);
    EXPECT_EQ(channel(datCh::KindChannel, 2).Duplex, 1u);

    // One click chooses.
    key(Qt::Key_Return);
    flector = openFlector();
    ASSERT_NE(flector, nullptr);
    cuiSheet& options = flector->Sheet();
    cuiGrid& optionGrid = *flector->Panel().Grid();
    QPoint plus;
    for (int32_t r = 0; r < options.RowCount(); ++r)
        for (int32_t c = 0; c < options.ColCount(); ++c)
            if (options.CellAt(c, r).Selectable() && options.CellAt(c, r).argument == 2) {
                cmcRect option = optionGrid.CellRect(c, r);
                plus = QPoint((option.left + option.right) / 2, (option.top + option.bottom) / 2);
            }
    QTest::mouseClick(optionGrid.viewport(), Qt::LeftButton, {}, plus);
    QApplication::processEvents();
    EXPECT_EQ(openFlector(), nullptr);
    EXPECT_EQ(channel(datCh::KindChannel, 2).Duplex, 2u);
}

TEST_F(Editing, TheSelectionWindowClosesWithItsSheetAndBeforeFileCommands)
{
    show(kMemory);
    click(CL_Mch_Mode, 1);
    key(Qt::Key_Return);
    ASSERT_NE(openFlector(), nullptr);
    events_->Send(21);
    QApplication::processEvents();
    EXPECT_EQ(openFlector(), nullptr);

    key(Qt::Key_Return);
    ASSERT_NE(openFlector(), nullptr);
    show("[St_ColCut]GI_Sheet_MemoryCH,0,100"); // the edited sheet goes
    EXPECT_EQ(openFlector(), nullptr);
}

TEST_F(Editing, ChannelNumbersBitsAndReadOnlyCellsThroughTheGrid)
{
    // Select CH of bank A: a scan edge by its name.
    show("[St_CCBank]GI_Sheet_BankCH,3");
    click(CL_Mch_Select_ChNo, 5);
    type("5b");
    key(Qt::Key_Return);
    datCh edge = channel(datCh::KindChannel, 1011);
    EXPECT_TRUE(edge.InUse());
    EXPECT_EQ(edge.Bank, 0u);
    EXPECT_EQ(edge.Slot, 5u);

    // Backspace turns the bank links of A-J around.
    show("[St_Common]GI_Sheet_Common,0");
    const uint8_t links = image().GetByte(imagemap::kBankLinkBits);
    click(CL_Common_Bank_AJ, 0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(image().GetByte(imagemap::kBankLinkBits), uint8_t(~links));

    // Voice memory cells take no keys.
    show("GI_Sheet_Recording");
    const std::vector<uint8_t> before = bytesOf(image());
    click(CL_Recording_Quality, 0);
    type("1");
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_EQ(bytesOf(image()), before);
    EXPECT_FALSE(form_->SheetPanel()->Editor() && form_->SheetPanel()->Editor()->isVisible());
}

TEST_F(Editing, NumbersHexadecimalTextAndListsOnTheCommonSheet)
{
    show("[St_Common]GI_Sheet_Common,0");
    struct Case {
        int32_t logic;
        const char* typed;
        int32_t offset; // from the common settings
        uint8_t stored;
    };
    const Case cases[] = {
        {CL_Common_Beep_Level, "25", 245, 25},
        {CL_Common_Contrast, "16", 262, 15},
        {CL_Common_RC_Address, "7f", 264, 0x7F},
    };
    for (const Case& c : cases) {
        click(c.logic, 0);
        type(c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(image().GetByte(imagemap::kCommonSettings + c.offset), c.stored) << c.typed;
    }
    // The clone comment: Space opens it with what it holds, the text is cut to 16 characters.
    click(CL_Common_CLONE_COMMENT, 0);
    key(Qt::Key_Space);
    QPlainTextEdit* editor = form_->SheetPanel()->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->selectAll();
    type("Club field day 2024");
    key(Qt::Key_Return);
    std::string comment(16, ' ');
    image().Read(imagemap::kCloneComment, reinterpret_cast<uint8_t*>(comment.data()), 16);
    EXPECT_EQ(comment, "Club field day 2");
    // Space steps a list setting.
    const uint8_t beep = image().GetByte(imagemap::kCommonSettings + 244);
    click(CL_Common_Beep, 0);
    key(Qt::Key_Space);
    EXPECT_NE(image().GetByte(imagemap::kCommonSettings + 244), beep);
}

template <typename Window>
Window* openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// The cell of a sheet whose logic and argument are these, as a point in its grid.
QPoint cellPoint(cuiSheet& sheet, cuiGrid& grid, int32_t logic, int32_t argument)
{
    for (int32_t r = 0; r < sheet.RowCount(); ++r)
        for (int32_t c = 0; c < sheet.ColCount(); ++c)
            if (sheet.CellAt(c, r).logic == logic && sheet.CellAt(c, r).argument == argument) {
                sheet.SelectCell(c, r);
                cmcRect rect = grid.CellRect(c, r);
                return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            }
    ADD_FAILURE() << "no cell " << logic << "[" << argument << "]";
    return {};
}

TEST_F(Editing, ListCommandsComeFromKeysAndFromThePopupMenu)
{
    show(kMemory);
    const uint32_t first = channel(datCh::KindChannel, 1).Frequency;
    const uint32_t second = channel(datCh::KindChannel, 2).Frequency;
    ASSERT_NE(first, second);

    // Ctrl+Down moves the row, and the cursor goes with it.
    click(CL_Mch_Freq, 1);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(channel(datCh::KindChannel, 2).Frequency, first);
    EXPECT_EQ(channel(datCh::KindChannel, 1).Frequency, second);
    EXPECT_EQ(sheet().CellAt(grid().Col(), grid().Row()).argument, 2);

    // Delete asks first (the responder says OK).
    const uint32_t third = channel(datCh::KindChannel, 3).Frequency;
    key(Qt::Key_Delete);
    ASSERT_EQ(responder_.Boxes().size(), 1u);
    EXPECT_EQ(channel(datCh::KindChannel, 2).Frequency, third);

    // Copy one row, select three with Shift and paste over all of them.
    click(CL_Mch_Freq, 0);
    key(Qt::Key_C, Qt::ControlModifier);
    click(CL_Mch_Freq, 10);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    for (int row : {10, 11, 12})
        EXPECT_EQ(channel(datCh::KindChannel, row).Frequency, channel(datCh::KindChannel, 0).Frequency) << row;
    EXPECT_FALSE(channel(datCh::KindChannel, 13).InUse());

    // The popup menu's Clear.
    const QPoint zero = at(CL_Mch_Freq, 0);
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, zero);
    QMenu* popup = form_->SheetPanel()->PopupMenu();
    ASSERT_NE(popup, nullptr);
    QAction* clear = nullptr;
    for (QAction* action : popup->actions())
        if (action->text().startsWith("Clear"))
            clear = action;
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    popup->close();
    QApplication::processEvents();
    EXPECT_FALSE(channel(datCh::KindChannel, 0).InUse());
}

TEST_F(Editing, TheCharacterEditorPicksTypesAndKeepsToTheFieldLength)
{
    show(kMemory);
    click(CL_Mch_Name, 0);
    key(Qt::Key_Return);
    cuiFText* editor = openWindow<cuiFText>();
    ASSERT_NE(editor, nullptr);
    QLineEdit& edit = editor->Edit();
    EXPECT_TRUE(edit.text().isEmpty()); // channel 0 has no name yet

    // In the table: Space picks the character under the cursor, a typed one goes in as it is.
    cuiGrid& table = *editor->TablePanel().Grid();
    cellPoint(editor->Table(), table, Flex0, 0xF0);
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Space);
    QTest::keyClicks(&table, "Q");
    EXPECT_EQ(edit.text(), "%F0Q");
    // Backspace goes back to the edit box, which takes no more than the field holds.
    QTest::keyClick(&table, Qt::Key_Backspace);
    QTest::keyClicks(&edit, "`ABCDEFGHIJ");
    EXPECT_EQ(edit.text(), "%F0Q`ABCDE");
    // Double-clicking a character picks it too; the field is full, so nothing changes.
    const QPoint a = cellPoint(editor->Table(), table, Flex0, 'A');
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, a);
    EXPECT_EQ(edit.text(), "%F0Q`ABCDE");

    QTest::keyClick(&edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(openWindow<cuiFText>(), nullptr);
    // The grave accent is no name character.
    const std::array<uint8_t, 8> name{0xF0, 'Q', ' ', 'A', 'B', 'C', 'D', 'E'};
    EXPECT_EQ(channel(datCh::KindChannel, 0).Name, name);
    EXPECT_TRUE(main_->Modified());

    // Cancel changes nothing; a typed character starts the editor with it alone.
    click(CL_Mch_Name, 0);
    type("x");
    editor = openWindow<cuiFText>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Edit().text(), "x");
    editor->reject();
    QApplication::processEvents();
    EXPECT_EQ(channel(datCh::KindChannel, 0).Name, name);

    // A file command first commits the edit in progress.
    click(CL_Mch_Name, 1);
    key(Qt::Key_Return);
    editor = openWindow<cuiFText>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(&editor->Edit(), "TWR");
    events_->Send(21);
    QApplication::processEvents();
    EXPECT_EQ(openWindow<cuiFText>(), nullptr);
    EXPECT_EQ(channel(datCh::KindChannel, 1).Name[0], 'T');
}

TEST_F(Editing, TheBitsDialogTogglesBitsAndOkHandsThemToTheField)
{
    show("[St_Common]GI_Sheet_Common,0");
    image().SetByte(imagemap::kBankLinkBits, 0);
    image().SetByte(imagemap::kBankLinkBits + 1, 0);
    click(CL_Common_Bank_KT, 0);
    key(Qt::Key_Return);
    cuiFBitsR* bits = openWindow<cuiFBitsR>();
    ASSERT_NE(bits, nullptr);
    cuiGrid& grid = *bits->Panel().Grid();
    // Bank K is bit 11: Space on it, then its letter toggles M.
    cellPoint(bits->Sheet(), grid, 112, 11);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClicks(&grid, "m");
    EXPECT_EQ(bits->Value(), (1u << 10) | (1u << 12));
    QTest::mouseClick(&bits->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(openWindow<cuiFBitsR>(), nullptr);
    EXPECT_EQ(image().GetByte(imagemap::kBankLinkBits + 1), (1u << 2) | (1u << 4));

    // Escape leaves the field alone.
    key(Qt::Key_Return);
    bits = openWindow<cuiFBitsR>();
    ASSERT_NE(bits, nullptr);
    QTest::keyClick(bits->Panel().Grid(), Qt::Key_Backspace);
    QTest::keyClick(bits->Panel().Grid(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(openWindow<cuiFBitsR>(), nullptr);
    EXPECT_EQ(image().GetByte(imagemap::kBankLinkBits + 1), (1u << 2) | (1u << 4));
}

} // namespace
} // namespace edittest
