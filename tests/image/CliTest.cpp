// pelrun-cli check and copy, run as a user runs them.
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "shell/indMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun cli(const QStringList& args)
{
    QProcess process;
    process.start(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli", args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

class CloneFileCli : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        cmcEeprom image;
        image.SetSize(int32_t(indMain::kImageSize));
        // Fills bytes 0 to 30527 with address modulo 251. For example, byte 251 holds 0 and byte
        // 300 holds 49.
        for (int32_t a = 0; a < 30528; ++a)
            image.SetByte(a, uint8_t(a % 251));
        // Fills the 16-byte comment field with a leading space, trailing spaces and a control
        // byte. The check below shows the header line keeps the leading space but drops the
        // trailing blanks and the 0x01 byte.
        const std::string comment = " My scan list  \x01";
        image.Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(comment.data()), 16);
        // Writes the format tag into the image so the saved file is one that copy accepts; the
        // refusal test later spoils these digits to get a rejected input.
        image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()), 16);
        ASSERT_EQ(clonemap::WriteFile(path("good.icf").toStdString(), image), 0);
        good_ = read(path("good.icf"));
        // The tests below build their bad files by editing this text, so they depend on its CRLF
        // header, comment line and first data line at 0000.
        ASSERT_TRUE(good_.startsWith("26990001\r\n# My scan list\r\n0000"));
    }

    QString path(const QString& name) const { return dir_.path() + "/" + name; }

    static QByteArray read(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    }

    QTemporaryDir dir_;
    QByteArray good_;
};

TEST_F(CloneFileCli, CheckReportsEachBadFileAsTheProgramWould)
{
    QByteArray wrongSubCode = good_;
    wrongSubCode.replace(0, 8, "26990002");
    // Removes the data line at 0x0010. The text is kept up to and including the line break before
    // that line, then resumes at the line for 0x0020, which leaves a gap in the addresses.
    QByteArray gapped = good_.left(good_.indexOf("\r\n0010") + 2) + good_.mid(good_.indexOf("\r\n0020") + 2);
    QString bad = write("sub.icf", wrongSubCode);
    QString gap = write("gap.icf", gapped);
    QString missing = path("none.icf");

    // The file reads; its made-up channel data carries error marks, which go to standard output.
    CliRun ok = cli({"check", path("good.icf")});
    // Status 3 means the file read but its channel data carries error marks. The marked range is
    // reported on standard output under the file's name.
    EXPECT_EQ(ok.status, 3) << "error marks";
    EXPECT_NE(ok.out.find("good.icf: error: 100 - 199\n"), std::string::npos) << ok.out;
    EXPECT_EQ(ok.err, "");

    // When any file fails to read, the status is 1 even though the good file alone gives 3. The
    // good file's report still goes to standard output unchanged, and each failure goes to
    // standard error in argument order, prefixed with its path.
    CliRun mixed = cli({"check", path("good.icf"), bad, gap, missing});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, ok.out);
    EXPECT_EQ(mixed.err, (bad + ": File error. Illegal data.\n" + gap + ": File error. There is not enough data.\n" + missing
                          + ": File error. Cannot open the file.\n")
                             .toStdString());

    // With no file named, check ends with status 2.
    EXPECT_EQ(cli({"check"}).status, 2);

    // Sound data files: a good one prints nothing; one whose data falls short is refused.
    QByteArray sound = "269900010000000101\r\n#\r\n";
    for (int a = 0; a < 512; a += 16)
        sound += QString::asprintf("%08X10", a).toLatin1() + QByteArray(32, 'A') + "\r\n";
    QString goodSound = write("t.ICW", sound);
    // Cutting 44 characters removes exactly the last data line (8 + 2 + 32 + 2). Such a file is
    // reported as illegal data, not as data that falls short.
    QString shortSound = write("short.icw", sound.left(sound.size() - 44));
    CliRun sounds = cli({"check", goodSound, shortSound});
    EXPECT_EQ(sounds.status, 1);
    EXPECT_EQ(sounds.out, "");
    EXPECT_EQ(sounds.err, (shortSound + ": File error. Illegal data.\n").toStdString());
}

TEST_F(CloneFileCli, CopyRoundTripsAGoodFileWithCrLf)
{
    // An LF-only copy of the good file, used to show that copy writes CRLF line ends whatever the
    // input used.
    QByteArray lf = good_;
    lf.replace("\r\n", "\n");
    QString in = write("lf.icf", lf);

    CliRun copy = cli({"copy", in, path("out.icf")});
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(copy.err, "");
    // The output matches the program's own saved file byte for byte, CRLF included.
    EXPECT_TRUE(read(path("out.icf")) == good_);

    // Copying a file onto itself still leaves the same content.
    CliRun again = cli({"copy", path("out.icf"), path("out.icf")});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(read(path("out.icf")) == good_);
}

TEST_F(CloneFileCli, CopyRefusesBadInputAndReportsAFailedSave)
{
    QByteArray tagless = good_;
    // Spoiling these digits removes the format tag, so copy refuses the input and no output file
    // is created.
    tagless.replace(tagless.indexOf("46657278"), 8, "00000000"); // "Ferx" of the format tag
    QString in = write("tagless.icf", tagless);

    CliRun refused = cli({"copy", in, path("out.icf")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, (in + ": File error. Illegal data.\n").toStdString());
    EXPECT_FALSE(QFile::exists(path("out.icf")));

    // The folder does not exist, so the save fails with status 1 and a cannot-open message naming
    // the output path.
    QString nowhere = path("no/such/out.icf");
    CliRun unsaved = cli({"copy", path("good.icf"), nowhere});
    EXPECT_EQ(unsaved.status, 1);
    EXPECT_EQ(unsaved.err, (nowhere + ": File error. Cannot open the file.\n").toStdString());

    // Copy with only one path ends with status 2.
    EXPECT_EQ(cli({"copy", in}).status, 2);
}

} // namespace
