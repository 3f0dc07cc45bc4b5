// pelrun-cli check and sheet as a user runs them on files of the program's own making: they
// load as Open does, fix-up included, and check prints the marks the tree would show.
#include "cells/ImageMap.h"
#include "cells/NewDocument.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "platform/SettingsStore.h"
#include "base/indEnviron.h"
#include "tests/support/TempSettings.h"

#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds the exit code and both output streams of one run, which the tests compare as whole
// strings.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun cli(const QStringList& args)
{
    QProcess process;
    // The binary is found through the PELRUN_BIN environment variable.
    process.start(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli", args);
    // Waits up to 60 s. A timeout records a failure but still returns whatever code and output
    // there are.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Describes one channel to place. It fills in order: index, frequency, mode, toneMode, bank, name.
// The defaults are 145 MHz, mode 0, tone mode 0, no bank and no name, so a case spells out only
// what differs.
struct Channel {
    int index = 0;
    uint32_t frequency = 145000000;
    uint32_t mode = 0;     // 0 FM, 2 AM
    uint32_t toneMode = 0; // 2 TSQL
    uint32_t bank = datCh::kNoBank;
    const char* name = "";
};

class CheckCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every file goes under dir_, which is removed along with the fixture.
        ASSERT_TRUE(dir_.isValid());
        testsupport::ClearSettings();
    }
    // Settings are cleared again on teardown, so the user-scope value that one test writes does
    // not reach later tests.
    void TearDown() override { testsupport::ClearSettings(); }

    // A new document of destination 1 with the channels given, saved as name.
    QString file(const QString& name, std::initializer_list<Channel> channels, const char* bankA = "")
    {
        cmcEeprom image;
        BuildNewDocumentImage(image, 1);
        for (const Channel& c : channels) {
            datCh record(image, 1);
            // Loads before storing, so each field not set here keeps its new-document value.
            record.Load(datCh::KindChannel, c.index);
            record.SetInUse(true);
            record.Frequency = c.frequency;
            record.Mode = c.mode;
            record.ToneMode = c.toneMode;
            record.Bank = c.bank;
            record.Slot = 0;
            // Copies strlen bytes with no terminator. An empty name copies nothing and leaves the
            // loaded bytes.
            std::memcpy(record.Name.data(), c.name, std::strlen(c.name));
            record.Store(datCh::KindChannel, c.index);
        }
        // The index is rebuilt after every channel is stored, so it reflects their bank fields.
        RebuildBankIndex(image);
        // An empty bankA writes zero bytes and leaves the bank names as built.
        image.Write(imagemap::kBankNames, reinterpret_cast<const uint8_t*>(bankA), int32_t(std::strlen(bankA)));
        QString path = dir_.path() + "/" + name;
        // WriteFile must return 0 for the file to be usable by the runs below.
        EXPECT_EQ(clonemap::WriteFile(path.toStdString(), image), 0);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(CheckCli, PrintsTheEntriesThatCarryMarksWithTheirTreeCaptions)
{
    // Index 150 at 60 MHz gives the 100-199 warning. Index 250, AM with TSQL in bank A, gives the
    // 200-299 error, and the bank name AIRBAND gives the A error.
    QString marked = file("marked.icf", {{150, 60000000},                       // restricted for destination 1
                                         {250, 145000000, 2, 2, 0, "TOWER"}},  // AM with TSQL, in bank A
                          "AIRBAND");
    QString warned = file("warned.icf", {{150, 60000000}});
    QString clean = file("clean.icf", {{5, 145500000}});

    CliRun run = cli({"check", "--destination", "1", marked});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, (marked + ": warning: 100 - 199\n" + marked + ": error: 200 - 299\n" + marked +
                        ": error: A: AIRBAND\n")
                           .toStdString());
    // The statuses checked in this test: 0 for no marks or only warnings, 1 for a file error, 2
    // for a bad argument, and 3 for an error mark.
    EXPECT_EQ(run.status, 3) << "an error mark";

    // Two files in one run: the clean file adds no lines to the output.
    CliRun warning = cli({"check", "--destination", "1", warned, clean});
    EXPECT_EQ(warning.out, (warned + ": warning: 100 - 199\n").toStdString());
    EXPECT_EQ(warning.status, 0) << "warnings alone do not fail";

    // Without a destination nothing is restricted; a file error outranks the marks.
    CliRun none = cli({"check", "--destination", "16", marked, dir_.path() + "/missing.icf"});
    EXPECT_EQ(none.out, (marked + ": error: 200 - 299\n" + marked + ": error: A: AIRBAND\n").toStdString());
    EXPECT_EQ(none.err, (dir_.path() + "/missing.icf: File error. Cannot open the file.\n").toStdString());
    EXPECT_EQ(none.status, 1);

    // 17 is past the accepted range, so the run is refused with status 2 and the message names the
    // range.
    EXPECT_EQ(cli({"check", "--destination", "17", marked}).status, 2);
    EXPECT_NE(cli({"check", "--destination", "17", marked}).err.find("0 to 16"), std::string::npos);
}

TEST_F(CheckCli, TheStoredDestinationAndItsFlagsAreTheDefault)
{
    QString warned = file("warned.icf", {{150, 60000000}});
    // Settings were cleared in SetUp, so no destination is stored.
    EXPECT_EQ(cli({"check", warned}).out, "") << "no destination stored: nothing is restricted";

    // Writes to user scope and syncs, so the separately started process reads the value on launch.
    auto store = [](int destination, int rxExpansion) {
        platform::SettingsStore settings(platform::SettingsStore::Scope::User);
        ASSERT_TRUE(settings.writeInt("Setup", "Etc Data", int32_t(indEnviron::PackEtcData(destination, 0, rxExpansion))));
        ASSERT_TRUE(settings.sync());
    };
    store(1, 0);
    EXPECT_EQ(cli({"check", warned}).out, (warned + ": warning: 100 - 199\n").toStdString());
    store(1, 1);
    EXPECT_EQ(cli({"check", warned}).out, "") << "the Rx expansion receives the range";
}

TEST_F(CheckCli, SheetShowsTheFileAsOpenLeavesIt)
{
    // The fix-up's name filter turns the grave accent into a space.
    QString named = file("named.icf", {{150, 145000000, 0, 0, datCh::kNoBank, "AB`CD"}});
    // The sheet command takes the file, the sheet call and the destination.
    CliRun run = cli({"sheet", named, "[St_ColCut]GI_Sheet_MemoryCH,0,100", "--destination", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("AB CD"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("AB`CD"), std::string::npos);
}

} // namespace

TEST_F(CheckCli, CsvExportWritesOneListOrOneBlock)
{
    QString named = file("named.icf", {{150, 145000000, 2, 2, 0, "TOWER"}});
    QString out = dir_.path() + "/out.csv";
    // Exports the memory list, block 1 only.
    CliRun run = cli({"csv", "export", named, "--list", "memory", "--block", "1", "-o", out, "--destination", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    std::string text = written.readAll().toStdString();
    // rfind with position 0 checks that the text starts with the header.
    EXPECT_EQ(text.rfind("Channel,Frequency,", 0), 0u) << text;
    // Rows end in CRLF. Channel 150 is exported as AM, its mode 2.
    EXPECT_NE(text.find("\r\n150,145.000000,,0.000000,AM,"), std::string::npos) << text;
    EXPECT_NE(text.find(",TOWER,"), std::string::npos) << text;
    // No row starts with channel 0, since only block 1's channels are written.
    EXPECT_EQ(text.find("\r\n0,"), std::string::npos) << "block 1 holds channels 100..199 only";

    struct Wrong {
        QStringList args;
        const char* message;
    };
    // Each bad invocation must exit with 2 and name its problem on standard error.
    const Wrong wrong[] = {
        {{"csv", "export", named, "--list", "bank", "-o", out}, "memory, scan, tv or preset"},
        {{"csv", "export", named, "--list", "tv", "--block", "1", "-o", out}, "memory list only"},
        {{"csv", "export", named, "--list", "memory", "--block", "10", "-o", out}, "0 to 9"},
        {{"csv", "export", named, "--list", "memory"}, "needs FILE, --list and -o"},
        {{"csv", "import", named}, "import needs FILE and IN, --list and -o"},
        {{"csv", "print", named}, "must be export or import"},
    };
    for (const Wrong& w : wrong) {
        CliRun refused = cli(w.args);
        EXPECT_EQ(refused.status, 2) << w.message;
        EXPECT_NE(refused.err.find(w.message), std::string::npos) << refused.err;
    }
    // A missing input file gives 1, even with arguments that are otherwise accepted.
    EXPECT_EQ(cli({"csv", "export", dir_.path() + "/missing.icf", "--list", "tv", "-o", out}).status, 1);
}

TEST_F(CheckCli, CsvImportSavesTheDocumentOrListsEveryBadRowAndWritesNothing)
{
    QString named = file("named.icf", {{150, 145000000, 2, 2, 0, "TOWER"}});
    QString out = dir_.path() + "/out.icf";
    auto csv = [&](const char* name, const char* text) {
        QString path = dir_.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };

    // The columns come in a different order from the export. HOME targets channel 151. NEXT has no
    // channel, so it goes to the first free channel of block 1, which is 100.
    QString good = csv("good.csv", "Name,Frequency,Channel,Mode\r\nHOME,433.5,151,FM\r\nNEXT,145.1,,USB\r\n");
    CliRun run = cli({"csv", "import", named, good, "--list", "memory", "--block", "1", "-o", out, "--destination", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    cmcEeprom image;
    // The image is sized before ReadChecked fills it from the output file.
    image.SetSize(38185);
    ASSERT_EQ(clonemap::ReadChecked(out.toStdString(), image), 0);
    datCh home(image, 1), next(image, 1), tower(image, 1);
    home.Load(datCh::KindChannel, 151);
    next.Load(datCh::KindChannel, 100);
    tower.Load(datCh::KindChannel, 150);
    EXPECT_EQ(home.Frequency, 433500000u);
    // The name is padded with spaces to the 8-byte field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(home.Name.data()), 8), "HOME    ");
    EXPECT_EQ(next.Frequency, 145100000u) << "the first free channel of block 1";
    EXPECT_EQ(next.Mode, 4u);
    EXPECT_EQ(tower.Frequency, 145000000u) << "channels the file does not name stay";

    // A bad file: every bad row on standard error, in the language asked for; nothing written.
    QFile::remove(out);
    QString bad = csv("bad.csv", "Channel,Frequency,Mode\n151,433.5,XYZ\n152,9999,FM\n");
    CliRun refused = cli({"csv", "import", named, bad, "--list", "memory", "-o", out, "--destination", "1"});
    // Rejected rows exit with 3, and both rows are reported rather than only the first.
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("bad.csv: Line 2, column Mode: 'XYZ' is not one of its choices."), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("bad.csv: Line 3, column Frequency: 9999 MHz is outside"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(QFile::exists(out));
    // The same bad file in language 1, checking only the line-number wording.
    CliRun japanese =
        cli({"csv", "import", named, bad, "--list", "memory", "-o", out, "--destination", "1", "--language", "1"});
    EXPECT_NE(japanese.err.find("2 \xE8\xA1\x8C\xE7\x9B\xAE"), std::string::npos) << japanese.err; // "2 行目"

    // A missing CSV gives 1 and still leaves no output file.
    EXPECT_EQ(cli({"csv", "import", named, dir_.path() + "/missing.csv", "--list", "tv", "-o", out}).status, 1);
    EXPECT_FALSE(QFile::exists(out));
}
