// The grid drawn offscreen and looked at pixel by pixel, and the grid and editor driven by
// real key events.
#include "tests/sheet/SheetFixture.h"
#include "tests/support/Texts.h"

#include "markup/NameTables.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// The sheets' clGray and clWhite are compared against these exact RGB values.
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);

// A sheet on a real panel in a shown window.
struct Shown {
    // The panel is shown and made active before the sheet is built, and focus then goes to the
    // grid. This makes the highlight tests use the Active palette group, and the final
    // processEvents applies pending layout.
    explicit Shown(const std::string& key = "GI_Sheet_T", int width = 700, int height = 400)
    {
        panel.resize(width, height);
        panel.show();
        QApplication::setActiveWindow(&panel);
        sheet = std::make_unique<cuiSheet>(panel, nullptr, 0, 0, nullptr, key, nullptr);
        sheet->SetHandler(&logic);
        sheet->Build();
        panel.Grid()->setFocus();
        QApplication::processEvents();
    }
    // The sheet is released in the destructor body, while the panel and the logic it was given
    // still exist.
    ~Shown() { sheet.reset(); }

    // Events are processed first so pending repaints are drawn. Only the viewport is grabbed, so
    // the tests use CellRect coordinates directly as pixel positions in this image.
    QImage Image()
    {
        QApplication::processEvents();
        return panel.Grid()->viewport()->grab().toImage();
    }
    // The pixel at (dx, dy) inside cell (c, r); negative offsets count from its right or bottom.
    QColor At(const QImage& image, int c, int r, int dx, int dy)
    {
        cmcRect rect = panel.Grid()->CellRect(c, r);
        // For example, with a cell whose right is 100, dx = -2 reads x = 98. Count treats right as
        // exclusive, so this pixel is one inside the cell's last column.
        int x = dx >= 0 ? rect.left + dx : rect.right + dx;
        int y = dy >= 0 ? rect.top + dy : rect.bottom + dy;
        return image.pixelColor(x, y);
    }
    // How many pixels of cell (c, r) have exactly this colour, and how many it has.
    std::pair<int, int> Count(const QImage& image, int c, int r, const QColor& colour)
    {
        cmcRect rect = panel.Grid()->CellRect(c, r);
        int hits = 0, all = 0;
        // The rectangle is half-open: rows top to bottom - 1 and columns left to right - 1. The
        // second count is the cell's pixel total.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x, ++all)
                hits += image.pixelColor(x, y) == colour;
        return {hits, all};
    }

    cuiSheetPanel panel;
    RecordingLogic logic;
    std::unique_ptr<cuiSheet> sheet;
};

TEST(GridRender, AWhiteCellIsNotFilledAWindowCellIs)
{
    // The default colour is clGray. Grey in cell 0 means its clWhite request drew no fill, and
    // white in cell 1 means the clWindow fill was painted white.
    Texts texts(SheetLines("", "{(Color=clGray)(Font=,,clBlack,-12,,,)}",
                           {"{WH(Color=clWhite)}MMMM|{WH(Color=clWindow)}MMMM|{SWH}s"}));
    Shown shown;
    QImage image = shown.Image();
    EXPECT_EQ(shown.At(image, 0, 0, -2, -2), kGrey); // the grid's own colour shows through
    EXPECT_EQ(shown.At(image, 1, 0, -2, -2), kWhite);
}

TEST(GridRender, AJoinedCaptionIsDrawnAcrossItsColumns)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}",
                           {"{H(Color=clGreen)(Font=,,clYellow,,,,)}Frequency|{+}|{+W}MMMMMMMMMMMM|{SWH}s",
                            "{W}ab|x|y|z"}));
    Shown shown;
    QImage image = shown.Image();
    // Cell 2 is the second {+} column after the green caption in column 0. Mostly green, with some
    // yellow text pixels, shows that both the fill and the text carried across.
    auto [green, all] = shown.Count(image, 2, 0, QColor(0, 128, 0));
    auto [yellow, unused] = shown.Count(image, 2, 0, QColor(255, 255, 0));
    EXPECT_GT(green, all / 2);
    EXPECT_GT(yellow, 0) << "the caption's text continues into the joined column";
    EXPECT_EQ(shown.Count(image, 1, 0, kWhite).first, 0) << "the 1-pixel joined column is filled too";
}

TEST(GridRender, AOnePixelColumnDrawsNothingOfItsText)
{
    // Column 1 has text but no W, and is expected to collapse to one pixel wide. Both it and
    // column 2 must be white in every pixel.
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}",
                           {"{WH}A|{(Color=clWhite)}MMMMMMMMMMMM|{W(Color=clWhite)}\\_\\_\\_\\_|{SWH}s"}));
    Shown shown;
    EXPECT_EQ(shown.panel.Grid()->ColWidth(1), 1);
    QImage image = shown.Image();
    EXPECT_EQ(shown.Count(image, 1, 0, kWhite).first, shown.Count(image, 1, 0, kWhite).second);
    EXPECT_EQ(shown.Count(image, 2, 0, kWhite).first, shown.Count(image, 2, 0, kWhite).second);
}

TEST(GridRender, TheCurrentCellIsHighlightedWithFocusAndItsTagAlongFollows)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}", {"{SWH}ab|{TWH}cd|{WH}ef"}));
    Shown shown;
    // The highlight colour is taken from the Active group, so the grid must hold focus for the
    // comparison to mean anything.
    ASSERT_TRUE(shown.panel.Grid()->hasFocus());
    QImage image = shown.Image();
    QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // The S cell is current. The T cell next to it shares the highlight, and the plain third cell
    // stays white.
    EXPECT_EQ(shown.At(image, 0, 0, -2, -2), highlight);
    EXPECT_EQ(shown.At(image, 1, 0, -2, -2), highlight);
    EXPECT_EQ(shown.At(image, 2, 0, -2, -2), kWhite);
}

TEST(GridRender, MemoryChannelSheetLooksAsDesigned)
{
    // The real memory-channel sheet needs the global text store and a registered event manager.
    testsupport::ScopedTexts texts;
    cmcEvMan events;
    SetEvMan(&events);
    {
        // The inner scope destroys Shown before the event manager is unregistered and goes out of
        // scope.
        Shown shown("GI_Sheet_MemoryCH", 1000, 600);
        QLabel* title = shown.panel.TitleLabel();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString(" Memory Channel"));
        QImage titleImage = title->grab().toImage();
        // The title bar is checked near its right edge for the background and across its left half
        // for yellow text pixels.
        EXPECT_EQ(titleImage.pixelColor(titleImage.width() - 2, 2), QColor(0, 0, 128));
        int yellow = 0;
        for (int y = 0; y < titleImage.height(); ++y)
            for (int x = 0; x < titleImage.width() / 2; ++x)
                yellow += titleImage.pixelColor(x, y) == QColor(255, 255, 0);
        EXPECT_GT(yellow, 20);

        QImage image = shown.Image();
        EXPECT_EQ(shown.At(image, 2, 1, -2, 1), QColor(0, 128, 0));   // "Frequency"
        EXPECT_EQ(shown.At(image, 6, 1, -2, 1), QColor(0, 128, 0));   // joined over Offset
        EXPECT_EQ(shown.At(image, 2, 3, 1, 1), kGrey);                // "Operating\nFreq"
        EXPECT_EQ(shown.At(image, 0, 6, 1, 1), QColor(128, 128, 0));  // row number
        EXPECT_EQ(shown.At(image, 4, 6, 1, 1), kWhite);               // Dup value
        EXPECT_EQ(shown.At(image, 4, 6, 1, -1), kGrey);               // its B rule
        EXPECT_EQ(shown.panel.Grid()->ColWidth(3), 1);
        EXPECT_EQ(shown.panel.Grid()->FixedCols(), 3);
        EXPECT_EQ(shown.panel.Grid()->FixedRows(), 5);
        // Two-line captions make their row two lines high.
        EXPECT_GT(shown.panel.Grid()->RowHeight(3), shown.panel.Grid()->RowHeight(6) * 3 / 2);
        // Data rows start after the five fixed rows, so row 5 + 99 is data row 99, and its
        // argument is expected to be that index.
        EXPECT_EQ(shown.sheet->CellAt(2, 5 + 99).argument, 99);
    }
    SetEvMan(nullptr);
}

TEST(GridKeys, KeyEventsReachTheSheetAsItsCodes)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}",
                           {"{SWH(%CL_Mch_Freq[1])}a|{SWH(%CL_Mch_Dup[1])}b", "{SWH(%CL_Mch_Freq[2])}c|x"}));
    Shown shown;
    cuiGrid* grid = shown.panel.Grid();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_F5);
    QTest::keyClick(grid, Qt::Key_A);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Col(), 0) << "down from a column with nothing below lands sideways";
    EXPECT_EQ(grid->Row(), 1);
    // The calls are kept in the order the logic received them, so the expected vector fixes both
    // which keys became calls and their sequence.
    std::vector<int32_t> commands;
    for (const auto& call : shown.logic.calls)
        commands.push_back(call.command);
    EXPECT_EQ(commands, (std::vector<int32_t>{0x2700, 0x7400, 'a', 13}));
}

TEST(GridEditor, TypedTextIsCommittedByEnterAndDroppedByEscape)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}", {"{SWH-(%CL_Mch_Freq[1])}MMMMMMMM", "{SWH(%CL_Mch_Freq[2])}b"}));
    Shown shown;
    // The first call, on Return, is not from the editor: it fills the editor with "12", puts the
    // cursor at 2 and opens it. The commit call comes from the editor and returns 0. Typing "5.5"
    // at position 2 gives "125.5".
    shown.logic.answer = [](clsSheetCellId& id) {
        if (id.origin == clsSheetCellId::OriginEdit)
            return 0;
        id.outputText = "12";
        id.selectionStart = 2;
        return int(cmcCellHandler::OpenEditor);
    };
    QTest::keyClick(shown.panel.Grid(), Qt::Key_Return);
    QPlainTextEdit* editor = shown.panel.Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), QString("12"));
    // One line high, in the middle of the cell.
    cmcRect cell = shown.panel.Grid()->CellRect(0, 0);
    EXPECT_GE(editor->geometry().top(), cell.top);
    EXPECT_LE(editor->geometry().bottom(), cell.bottom);
    QTest::keyClicks(editor, "5.5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // There are two calls: the one that opened the editor and the one that committed it.
    ASSERT_EQ(shown.logic.calls.size(), 2u);
    EXPECT_EQ(shown.logic.calls[1].input, "125.5");

    QTest::keyClick(shown.panel.Grid(), Qt::Key_Return);
    ASSERT_TRUE(editor->isVisible());
    // Setting 1100 characters leaves 1024, so the editor caps its length even for text set in
    // code.
    editor->setPlainText(QString(1100, QLatin1Char('9')));
    EXPECT_EQ(editor->toPlainText().size(), 1024);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    // The third call is the second Return that opened the editor. Escape adds none, so nothing is
    // committed.
    EXPECT_EQ(shown.logic.calls.size(), 3u);
}

TEST(GridPopup, TheCurrentCellsPopupDefinitionFillsTheMenu)
{
    testsupport::ScopedTexts texts;
    cmcEvMan events;
    SetEvMan(&events);
    {
        Shown shown("GI_Sheet_MemoryCH", 1000, 600);
        QMenu* menu = shown.panel.PopupMenu();
        ASSERT_NE(menu, nullptr);
        QStringList captions;
        // Separators are skipped and only the text before a tab is kept, which drops any shortcut
        // text from the captions.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                captions << action->text().section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(captions, (QStringList{"Edit...", "Copy", "Paste", "Up", "Down", "Clear", "Delete", "Insert",
                                         "Sort by Frequency", "Sort by Name", "Undo", "Redo", "Help"}));
        // The first action is Edit..., and triggering it should deliver the logic value looked up
        // for CL_PMenu_Edit.
        menu->actions().first()->trigger();
        ASSERT_EQ(shown.logic.calls.size(), 1u);
        EXPECT_EQ(shown.logic.calls[0].menuValue, LookupLogic("CL_PMenu_Edit"));
    }
    SetEvMan(nullptr);
}

} // namespace

namespace {

// This is the integer midpoint, so a rect from 10 to 31 gives 20.
QPoint centreOf(cuiGrid* grid, int c, int r)
{
    cmcRect rect = grid->CellRect(c, r);
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

TEST(GridMouse, ClickSelectsADoubleClickActivatesAndTagAlongCellsBelongToTheirOwner)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}",
                           {"{SWH(%CL_Mch_Freq[1])}aaaa|{TWH}tttt|{WH}xxxx", "{SWH(%CL_Mch_Freq[2])}bbbb|{WH}y|{WH}z"}));
    Shown shown;
    cuiGrid* grid = shown.panel.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, 0, 1));
    EXPECT_EQ(grid->Row(), 1);
    // Cell (2, 0) has no S, so the row stays at 1. None of these clicks reaches the logic.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, 2, 0));
    EXPECT_EQ(grid->Row(), 1) << "a cell without S takes no selection";
    EXPECT_TRUE(shown.logic.calls.empty());

    // A right click on the T cell moves the selection to its owner at (0, 0). A popup it opens is
    // hidden so it does not take the next mouse events.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centreOf(grid, 1, 0));
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 0) << "a right click on a tag-along cell selects its owner";
    if (QMenu* menu = shown.panel.PopupMenu())
        menu->hide();

    // A double click on the tag-along cell produces a single call. Its argument 1 matches the
    // owner cell's bracketed index.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, 1, 0));
    ASSERT_EQ(shown.logic.calls.size(), 1u);
    EXPECT_EQ(shown.logic.calls[0].command, 256);
    EXPECT_EQ(shown.logic.calls[0].argument, 1);
}

TEST(GridMouse, AFramedSheetChoosesOnOneClickAndTracksThePointer)
{
    Texts texts(SheetLines("", "{(Font=,,clBlack,-12,,,)}",
                           {"{SWH(%Flex0[0]:OFF)}OFF", "{SWH(%Flex0[1]:ON)}ON"}));
    // The caller cell carries a logic value. A framed sheet reports its choice with that value and
    // origin Choice, then hides its panel.
    clsSheetCellId caller;
    cmcCellObj callerCell;
    callerCell.logic = LookupLogic("CL_Common_Beep");
    caller.cell = &callerCell;
    cuiSheetPanel panel;
    panel.resize(300, 200);
    panel.show();
    RecordingLogic logic;
    auto sheet = std::make_unique<cuiSheet>(panel, &caller, 0, 0, nullptr, "GI_Sheet_T", nullptr);
    sheet->SetHandler(&logic);
    sheet->SetFramed(true);
    sheet->Build();
    QApplication::processEvents();
    cuiGrid* grid = panel.Grid();
    // A move with no button pressed already changes the current row; this is the pointer tracking
    // of a framed sheet.
    QTest::mouseMove(grid->viewport(), centreOf(grid, 0, 1));
    EXPECT_EQ(grid->Row(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, 0, 1));
    ASSERT_FALSE(logic.calls.empty());
    EXPECT_EQ(logic.calls[0].logic, callerCell.logic);
    EXPECT_EQ(logic.calls[0].origin, clsSheetCellId::OriginChoice);
    EXPECT_FALSE(panel.isVisible());
    sheet.reset();
}

} // namespace
