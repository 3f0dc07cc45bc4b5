// pelrun-cli new as a user runs it, and what opening its file gives.
#include "cells/DestinationFixUp.h"
#include "cells/NewDocument.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int status = -1;
    std::string err;
};

// Runs pelrun-cli from the directory in PELRUN_BIN and waits up to 60 seconds. If the wait times
// out, the expectation fails but the exit code and standard error are still returned.
CliRun cli(const QStringList& args)
{
    QProcess process;
    process.start(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli", args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardError().toStdString()};
}

bool sameMap(const cmcEeprom& a, const cmcEeprom& b)
{
    // The comparison stops at kMapLastAddress, inclusive, so bytes after the map are ignored.
    for (int32_t address = 0; address <= int32_t(indMain::kMapLastAddress); ++address)
        if (a.GetByte(address) != b.GetByte(address))
            return false;
    return true;
}

class NewCommand : public ::testing::Test {
protected:
    int Open(const QString& file, cmcEeprom& image)
    {
        // The image has to be sized before ReadChecked fills it, and a nonzero result means the
        // file was rejected.
        image.SetSize(int32_t(indMain::kImageSize));
        return clonemap::ReadChecked(file.toStdString(), image);
    }
    testsupport::ScopedTexts texts;
    testsupport::Responder responder;
    QTemporaryDir dir;
};

TEST_F(NewCommand, WritesTheNewDocumentAsSaveDoes)
{
    // Covers several destinations. For each, the file must equal a default image that has gone
    // through one fix-up, and a second fix-up must leave it unchanged.
    for (int d : {0, 1, 6, 13}) {
        QString file = dir.filePath(QString("new%1.icf").arg(d));
        CliRun run = cli({"new", "--destination", QString::number(d), "-o", file});
        ASSERT_EQ(run.status, 0) << run.err;

        cmcEeprom opened;
        ASSERT_EQ(Open(file, opened), 0) << d;
        // Save stores every record once more, which writes a blank record's name as spaces.
        cmcEeprom defaults, expected;
        BuildNewDocumentImage(defaults, d);
        expected.Assign(defaults);
        ApplyDestinationFixUp(expected, defaults, indDestination(d), {}, nullptr);
        EXPECT_TRUE(sameMap(opened, expected)) << d;

        // Opening and saving again changes nothing.
        ApplyDestinationFixUp(opened, defaults, indDestination(d), {}, nullptr);
        EXPECT_TRUE(sameMap(opened, expected)) << d;
    }
}

TEST_F(NewCommand, RxExpansionReachesTheFile)
{
    QString file = dir.filePath("rx.icf");
    ASSERT_EQ(cli({"new", "--destination", "1", "--rx-expansion", "-o", file}).status, 0);
    cmcEeprom opened;
    ASSERT_EQ(Open(file, opened), 0);
    // The --rx-expansion flag must end up as bit 4 of 30302, the same bit the fix-up sets.
    EXPECT_EQ(opened.GetByte(30302) & 0x10, 0x10);
}

TEST_F(NewCommand, RefusesWhatItCannotDo)
{
    // Usage errors exit with 2: a missing -o, destination 16, or an extra argument.
    EXPECT_EQ(cli({"new", "--destination", "1"}).status, 2);
    EXPECT_EQ(cli({"new", "--destination", "16", "-o", dir.filePath("x.icf")}).status, 2);
    EXPECT_EQ(cli({"new", "--destination", "1", "-o", dir.filePath("x.icf"), "extra"}).status, 2);
    // A directory that does not exist makes the write fail. That gives exit status 1 and "File
    // error." on standard error.
    CliRun run = cli({"new", "--destination", "1", "-o", dir.filePath("missing/x.icf")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File error."), std::string::npos) << run.err;
}

} // namespace
