// Sheets printed onto a recording page device: the frame, the pages with their repeated fixed
// rows and columns, the printing variant of the cells, "NoPrint" and Cancel.
#include "tests/print/PaperDevice.h"
#include "tests/sheet/SheetFixture.h"

#include "cells/HeadlessSheet.h"
#include "markup/NameTables.h"
#include "markup/cuiSheetPrinter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace sheettest;
using printtest::PaperDevice;

namespace {

// The print keys of the overlay, with a sheet "GI_Sheet_T".
std::vector<std::string> PrintLines(const std::string& style, const std::string& basic,
                                    const std::vector<std::string>& cells)
{
    std::vector<std::string> lines = SheetLines(style, basic, cells);
    lines.insert(lines.end(), {"#GI_Sys_AppTitleRev", "App Rev.9", "#GI_Sys_Maker", "Maker Co.",
                               "#GI_Sys_Printer_Margins", "15,10,5,5", "#GI_Sys_Printer_FontPoints", "9",
                               "#GI_Sys_Printer_FrameFont", "14"});
    return lines;
}

// Prints "GI_Sheet_T" with the given logic on copies made on headless owners.
struct Printing {
    Printing(const std::vector<std::string>& lines, PaperDevice& device, cmcCellHandler& logic)
        : texts(lines), printer(device, [&logic](const std::string& call) {
              cuiSheetPrinter::PrintCopy copy;
              copy.owner = std::make_unique<cmcHeadlessHost>();
              copy.sheet = std::make_unique<cuiSheet>(*copy.owner, nullptr, 0, 0, nullptr, "GI_Sheet_T", nullptr);
              copy.sheet->SetCallText(call);
              copy.sheet->SetHandler(&logic);
              return copy;
          })
    {
    }
    Texts texts;
    cuiSheetPrinter printer;
};

// Every cell's text is 1000 × its column's number in the text plus the row within the loop:
// the pages tell which cells they hold by the numbers drawn on them.
const std::vector<std::string> kNumbered{
    "{WH(Color=clNavy)}NNN|{WH(Color=clNavy)}AAAAAAAAAA|{WH(Color=clNavy)}Span|{+}|{+}|{WH(Color=clNavy)}E",
    ":(LoopFrom 45)",
    "{WH(%CL_Misc_ChNo_0Base[0])}NNN|{W(%CL_Mch_Freq[1000])}DDDDDDDDDD|{W(%CL_Mch_Freq[2000])}DDDDDDDDDD|"
    "{W(%CL_Mch_Freq[3000])}DDDDDDDDDD|{W(%CL_Mch_Freq[4000])}DDDDDDDDDD|{W(%CL_Mch_Freq[5000])}DDDDDDDDDD",
    ":(LoopTo)"};

TEST(SheetPrinter, CutsASheetIntoPagesThatRepeatTheFixedRowsAndColumnsUnderTheFrame)
{
    // 2400 × 3000 pixels at 600 dpi: columns of 490 pixels after a fixed one of 175 leave room
    // for three, rows of 103 under a heading of 103 for twenty.
    PaperDevice device(2400, 3000, 600);
    RecordingLogic logic;
    Printing p(PrintLines("(TitleString=Test Sheet)(FixedCols=1)(FixedRows=1)", "{(Color=clWhite)}", kNumbered),
               device, logic);
    ASSERT_TRUE(p.printer.Begin());
    p.printer.PrintSheet("GI_Sheet_T");
    ASSERT_TRUE(p.printer.End());

    // Columns 2..4 carry one heading, so the first page stops before it although column 2
    // would fit: column pages {1}, {2, 3, 4}, {5}; row pages of 20, 20 and 5.
    const std::vector<std::set<int>> colPages{{1}, {2, 3, 4}, {5}};
    const std::vector<std::pair<int, int>> rowPages{{0, 20}, {20, 40}, {40, 45}};
    ASSERT_EQ(device.pages.size(), 9u);
    EXPECT_EQ(device.newPages, 8);
    EXPECT_EQ(p.printer.Pages(), 9);
    for (size_t page = 0; page < device.pages.size(); ++page) {
        std::set<int> expected;
        auto [from, to] = rowPages[page / 3];
        for (int row = from; row < to; ++row) {
            expected.insert(row);
            for (int col : colPages[page % 3])
                expected.insert(col * 1000 + row);
        }
        std::set<int> drawn;
        for (const PaperDevice::Text& t : device.pages[page].texts)
            if (t.text.size() > 1 && t.text[0] == 'v')
                drawn.insert(std::stoi(t.text.substr(1)));
        EXPECT_EQ(drawn, expected) << "page " << page + 1;
        EXPECT_TRUE(device.pages[page].Has("NNN")) << "the fixed heading on page " << page + 1;
        EXPECT_EQ(device.pages[page].Has("Span"), page % 3 == 1) << "page " << page + 1;
    }

    // The frame, the same on every page: 15 mm and 10 mm in, 14 points (117 pixels) high.
    const cmcPrintEdges& edges = p.printer.Edges();
    EXPECT_EQ(edges, (cmcPrintEdges{354, 236, 2400 - 118, 3000 - 118}));
    for (const PaperDevice::Page& page : device.pages) {
        const PaperDevice::Text* title = page.Find("Test Sheet");
        const PaperDevice::Text* revision = page.Find("App Rev.9");
        const PaperDevice::Text* maker = page.Find("Maker Co.");
        ASSERT_TRUE(title && revision && maker);
        EXPECT_EQ(std::make_pair(title->x, title->y), std::make_pair(354, 236));
        EXPECT_EQ(revision->x + revision->width, edges.right - 1);
        EXPECT_EQ(revision->y, 236);
        EXPECT_EQ(maker->x + maker->width, edges.right - 1);
        EXPECT_EQ(maker->y, edges.bottom - 117 - 1);
        EXPECT_EQ(title->colour, 0u);
        EXPECT_TRUE(page.HasFill(cmcRect{354, 236 + 117 + 12, edges.right, 236 + 117 + 24}, 0));
        EXPECT_TRUE(page.HasFill(cmcRect{354, edges.bottom - 117 - 12, edges.right, edges.bottom - 117}, 0));
        // The cells start 5 gaps below the bar, at the left edge.
        const PaperDevice::Text* heading = page.Find("NNN");
        EXPECT_TRUE(heading->x > 354 && heading->x + heading->width < 354 + 175);
        EXPECT_TRUE(heading->y > 236 + 117 + 24 + 60 && heading->y < 236 + 117 + 24 + 60 + 103);
    }
}

// Marks every cell with logic CL_Mch_Dup as an error.
class MarkingLogic final : public cmcCellHandler {
public:
    int Dispatch(clsSheetCellId& id, int mode) override
    {
        if (mode == Display) {
            id.outputText = "t";
            id.textColour = 0x808080; // grey on screen, as for a value that does not apply
            id.Set(clsSheetCellId::ErrorMark, id.cell->logic == LookupLogic("CL_Mch_Dup"));
            printing = printing && id.Has(clsSheetCellId::Printing);
        }
        return Nothing;
    }
    bool printing = true;
};

TEST(SheetPrinter, DrawsTheCellsInThePrintingVariant)
{
    PaperDevice device(2400, 3000, 600);
    MarkingLogic logic;
    Printing p(PrintLines("(FixedRows=1)", "{(Color=clWhite)}",
                          {"{WH(Color=clNavy)}Head|{WH(Color=clWindow)}Plain|{WHB(Color=clYellow)}Ruled",
                           "{WH(%CL_Mch_Freq)}x|{WH(%CL_Mch_Dup)}y|{WH}z"}),
               device, logic);
    ASSERT_TRUE(p.printer.Begin());
    p.printer.PrintSheet("GI_Sheet_T");
    p.printer.End();
    ASSERT_EQ(device.pages.size(), 1u);
    const PaperDevice::Page& page = device.pages[0];
    EXPECT_TRUE(logic.printing) << "the logic is told that it prints";

    // A coloured cell prints dark grey with white text, a window-coloured one white with black.
    const PaperDevice::Text* head = page.Find("Head");
    const PaperDevice::Text* plain = page.Find("Plain");
    ASSERT_TRUE(head && plain);
    EXPECT_EQ(head->colour, 0xFFFFFFu);
    EXPECT_EQ(plain->colour, 0u);
    EXPECT_TRUE(page.HasFillAt(head->x, head->y, 0x606060));
    EXPECT_FALSE(page.HasFillAt(plain->x, plain->y, 0x606060));
    // The rule under a coloured cell is white on its grey; the error mark is an outline of its
    // own, though the copy has no pictures.
    const PaperDevice::Text* ruled = page.Find("Ruled");
    ASSERT_TRUE(ruled);
    EXPECT_EQ(ruled->colour, 0xFFFFFFu);
    EXPECT_EQ(page.polygons, 1);
    for (const PaperDevice::Text& t : page.texts) {
        if (t.text == "t") {
            EXPECT_EQ(t.colour, 0u) << "black on white paper, whatever the logic's colour";
        }
    }
}

TEST(SheetPrinter, ANoPrintSheetPrintsNothingAndCancelStopsBeforeTheNextPage)
{
    RecordingLogic logic;
    {
        PaperDevice device(2400, 3000, 600);
        Printing p(PrintLines("(NoPrint)", "", {"{WH}a|{WH}b"}), device, logic);
        ASSERT_TRUE(p.printer.Begin());
        p.printer.PrintSheet("GI_Sheet_T");
        EXPECT_EQ(p.printer.Pages(), 0);
        EXPECT_TRUE(device.pages.empty() || device.pages[0].texts.empty());
        p.printer.End();
    }

    // Nine pages to come; Cancel is pressed while the first one prints.
    PaperDevice device(2400, 3000, 600);
    Printing p(PrintLines("(TitleString=Test Sheet)(FixedCols=1)(FixedRows=1)", "{(Color=clWhite)}", kNumbered),
               device, logic);
    p.printer.SetPageDone([&p] { p.printer.Cancel(); });
    ASSERT_TRUE(p.printer.Begin());
    p.printer.PrintSheet("GI_Sheet_T");
    p.printer.PrintSheet("GI_Sheet_T");
    EXPECT_EQ(p.printer.Pages(), 1);
    EXPECT_EQ(device.newPages, 0);
    EXPECT_TRUE(p.printer.End());
    EXPECT_TRUE(device.endedCancelled);
}

} // namespace
