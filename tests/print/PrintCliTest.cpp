// pelrun-cli print on a small document: the PDF's pages counted and read back with the PDF
// tools of the system (poppler-utils, installed by the set-up script).
#include "tests/activecell/Fixture.h"
#include "tests/print/PdfTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace printtest;

class PrintCli : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath("varied.icf");
        ASSERT_TRUE(activecelltest::WriteVariedFile(file_.toStdString()));
    }

    QTemporaryDir dir_;
    QString file_;
};

TEST_F(PrintCli, TheMemorySheetPrintsWithItsFrameCaptionsAndChannels)
{
    const QString pdf = dir_.filePath("memory.pdf");
    Outcome printed = cli({"print", file_, "--sheet", "[St_ColCut]GI_Sheet_MemoryCH,0,0", "--destination", "1", "-o", pdf});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();

    // A4 upright: the columns go onto two pages and the 100 rows onto two, the column pages
    // first.
    EXPECT_EQ(pageCount(pdf), 4);
    const QString first = pageText(pdf, 1);
    for (const char* word : {"Memory CH", "Pelrun Rev.1.2", "Ferx Inc.", "Frequency", "Operating", "Offset", "Mode",
                             "145.000000", "433.500000", "-DUP"})
        EXPECT_TRUE(first.contains(word)) << word << " on page 1: " << first.toStdString();
    EXPECT_FALSE(first.contains("Group")) << "the bank columns are on the second page";
    EXPECT_FALSE(first.contains(" 63 ")) << "row 63 starts the second row page";

    // The next column page repeats the fixed columns and headings.
    const QString second = pageText(pdf, 2);
    for (const char* word : {"Memory CH", "Bank", "Group", "CH", "145.000000", "7.050000 B 12"})
        EXPECT_TRUE(second.contains(word)) << word << " on page 2: " << second.toStdString();
    EXPECT_FALSE(second.contains("Mode"));
    EXPECT_TRUE(pageText(pdf, 3).contains("63 64 65")) << "the second row page";
}

TEST_F(PrintCli, AllPrintsEverySheetOfTheTreeButTheNoPrintOnes)
{
    const QString pdf = dir_.filePath("all.pdf");
    Outcome printed = cli({"print", file_, "--all", "--destination", "1", "-o", pdf});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();

    // Ten hundreds of memory channels of four pages each come first; the title page, which
    // is marked NoPrint, is not among them.
    const int pages = pageCount(pdf);
    EXPECT_EQ(pages, 156);
    const QString first = pageText(pdf, 1);
    EXPECT_TRUE(first.contains("Memory CH") && first.contains("145.000000")) << first.toStdString();
    EXPECT_TRUE(pageText(pdf, 5).contains("100 101 102"));
    EXPECT_FALSE(pageText(pdf).contains("Cloning Software"));
    EXPECT_TRUE(pageText(pdf, pages).contains("Common"));
}

TEST_F(PrintCli, NothingToPrintOrNoPlaceToWriteLeavesAnEarlierFileAsItWas)
{
    const QString pdf = dir_.filePath("kept.pdf");
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    Outcome noPrint = cli({"print", file_, "--sheet", "GI_Sheet_TopPage", "-o", pdf});
    EXPECT_EQ(noPrint.status, 1);
    EXPECT_TRUE(noPrint.err.contains("NoPrint")) << noPrint.err.toStdString();
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");

    Outcome nowhere = cli({"print", file_, "--all", "-o", dir_.filePath("missing/out.pdf")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_TRUE(nowhere.err.contains("File error. Cannot open the file.")) << nowhere.err.toStdString();

    for (const QStringList& wrong : {QStringList{"print", file_, "-o", pdf},
                                     QStringList{"print", file_, "--all", "--sheet", "GI_Sheet_TopPage", "-o", pdf},
                                     QStringList{"print", file_, "--all"},
                                     QStringList{"print", file_, "--sheet", "GI_Sheet_Nothing", "-o", pdf}})
        EXPECT_EQ(cli(wrong).status, 2) << wrong.join(' ').toStdString();
}

} // namespace
