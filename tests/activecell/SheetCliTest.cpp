// pelrun-cli sheet on a small document, against the rendering a person checked by eye.
#include "Fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Status stays -1 unless cli fills it from the finished process.
struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

CliRun cli(const QStringList& args)
{
    QProcess process;
    // The program is found through the PELRUN_BIN environment variable.
    process.start(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli", args);
    // Waits up to 60 seconds; on timeout the expectation fails, but the exit code and any output
    // already read are still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray golden(const QString& name)
{
    QFile file(QStringLiteral(PELRUN_ACTIVECELL_GOLDEN) + "/" + name);
    // A missing golden file gives placeholder text, so the comparison fails and shows it instead
    // of matching empty output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing golden file)");
}

class SheetCli : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.path() + "/varied.icf";
        // Each test gets a fresh varied document in its own temporary directory.
        ASSERT_TRUE(activecelltest::WriteVariedFile(file_.toStdString()));
        // A copy for looking at the sheets in the desktop program.
        if (QString keep = qEnvironmentVariable("PELRUN_KEEP_FIXTURE"); !keep.isEmpty()) {
            // Removed first because QFile::copy will not overwrite an existing file.
            QFile::remove(keep);
            QFile::copy(file_, keep);
        }
    }

    QTemporaryDir dir_;
    QString file_;
};

TEST_F(SheetCli, MemoryChannelSheetMatchesTheGoldenRendering)
{
    CliRun run = cli({"sheet", file_, "[St_ColCut]GI_Sheet_MemoryCH,0,0", "--destination", "1"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // With PELRUN_KEEP_GOLDEN set, the actual output is saved before the comparison, so it is
    // written even when the test fails.
    if (QString keep = qEnvironmentVariable("PELRUN_KEEP_GOLDEN"); !keep.isEmpty()) {
        QFile out(keep);
        if (out.open(QIODevice::WriteOnly))
            out.write(run.out);
    }
    EXPECT_EQ(run.out.toStdString(), golden("memory_0.txt").toStdString());
}

TEST_F(SheetCli, SecondHundredStartsAtChannel100)
{
    CliRun run = cli({"sheet", file_, "[St_ColCut]GI_Sheet_MemoryCH,0,100", "--destination", "1"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QList<QByteArray> lines = run.out.split('\n');
    ASSERT_GT(lines.size(), 105);
    // Five lines come before the rows, so lines[5] is channel 100 and lines[104] is channel 199.
    EXPECT_TRUE(lines[5].startsWith("100\t")) << lines[5].toStdString();
    EXPECT_TRUE(lines[104].startsWith("199\t")) << lines[104].toStdString();
}

TEST_F(SheetCli, TheTrainColumnIsCutOutsideJapaneseDestinations)
{
    for (const char* destination : {"0", "1"}) {
        CliRun run = cli({"sheet", file_, "[St_ColCut]GI_Sheet_MemoryCH,0,0", "--destination", destination});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QByteArray captions = run.out.split('\n').value(3);
        EXPECT_EQ(captions.contains("\tTrain\t"), QByteArray(destination) == "0") << destination;
    }
}

TEST_F(SheetCli, BadFileAndBadUsage)
{
    QFile bad(dir_.path() + "/bad.icf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nonsense\r\n");
    bad.close();
    CliRun run = cli({"sheet", bad.fileName(), "[St_ColCut]GI_Sheet_MemoryCH,0,0", "--destination", "1"});
    // An unreadable file exits with 1 and only an error on stderr; the usage errors below (unknown
    // sheet, destination 17, missing arguments) exit with 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith("File error.")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    EXPECT_EQ(cli({"sheet", file_, "GI_Sheet_Nothing", "--destination", "1"}).status, 2);
    EXPECT_EQ(cli({"sheet", file_, "[St_ColCut]GI_Sheet_MemoryCH,0,0", "--destination", "17"}).status, 2);
    EXPECT_EQ(cli({"sheet", file_}).status, 2);
}

} // namespace
