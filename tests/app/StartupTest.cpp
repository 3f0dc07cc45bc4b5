// The desktop program as a user starts it: one copy at a time, settings kept between runs.
#include "base/indEnviron.h"
#include "platform/InstanceChannel.h"
#include "tests/support/TempSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Both the GUI program and pelrun-cli are looked up in the folder named by PELRUN_BIN.
QString program(const char* name) { return qEnvironmentVariable("PELRUN_BIN") + "/" + name; }

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform plugin lets the GUI program start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}
} // namespace

TEST(Startup, SecondCopyLeavesAtOnceAndTheFirstKeepsItsSettings)
{
    testsupport::ClearSettings();
    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(program("pelrun"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Wait until the first copy holds the instance lock.
    QString lockDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 10 s. Starting the second copy before the lock file exists would
    // race the first copy for the lock.
    while (!QFile::exists(lockDir + "/Ferx_Pelrun_APP_Exclusive_Mutex.lock") && waited.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(lockDir + "/Ferx_Pelrun_APP_Exclusive_Mutex.lock"));

    QProcess second;
    second.setProcessEnvironment(environment());
    // Even with the setup switch, the second copy must leave with exit code 0.
    second.start(program("pelrun"), {"/setup"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Settings are written only at exit by the copy that holds the lock. A settings file existing
    // now can only have come from the second copy.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(testsupport::UserSettingsFile())))
        << "the second copy wrote settings";

    // Asked to end by the system, the first copy closes like a user would close it.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    // The terminate request must end in a normal exit with code 0. Only then are the settings
    // written, which the Global/BBT value checked below shows.
    EXPECT_EQ(first.exitCode(), 0);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    EXPECT_EQ(settings.value("Global/BBT").toInt(), 753951);
}

TEST(Startup, TheWindowComesBackWhereItWasLeft)
{
    testsupport::ClearSettings();
    auto runOnce = [] {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program("pelrun"), {});
        EXPECT_TRUE(p.waitForStarted(10000));
        // The 700 ms wait gives the program time to finish starting before it is asked to end.
        QThread::msleep(700);
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(10000));
    };
    // The first run creates the settings file; the values written below then replace its window
    // position.
    runOnce();
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
        s.setValue("Window Position/Left", 123);
        s.setValue("Window Position/Top", 45);
        s.setValue("Window Position/Width", 640);
        s.setValue("Window Position/Height", 480);
    }
    // The second run must read the planted position and write it back unchanged at exit.
    runOnce();
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    EXPECT_EQ(s.value("Window Position/Left").toInt(), 123);
    EXPECT_EQ(s.value("Window Position/Top").toInt(), 45);
    EXPECT_EQ(s.value("Window Position/Width").toInt(), 640);
    EXPECT_EQ(s.value("Window Position/Height").toInt(), 480);
}

TEST(Cli, TextPrintsALineAndAMissingKeyIsWrongUsage)
{
    QProcess cli;
    // The text command prints the block for a key followed by a newline.
    cli.start(program("pelrun-cli"), {"text", "GI_Sys_AppTitle"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardOutput(), "Pelrun\n");

    // The same QProcess is reused once the previous run has finished. Language 1 selects the other
    // text set for the same key.
    cli.start(program("pelrun-cli"), {"text", "GI_App_InitialSetup_Form_Caption", "--language", "1"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8("初期設定\n"));

    cli.start(program("pelrun-cli"), {"text", "GI_No_Such_Key"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    // An unknown key gives exit code 2 and names the key on standard error.
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(cli.readAllStandardError().contains("no block 'GI_No_Such_Key'"));

    cli.start(program("pelrun-cli"), {"--version"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("pelrun-cli "));
}

TEST(Startup, ASecondStartWithAFileHandsItToTheRunningCopy)
{
    testsupport::ClearSettings();
    {
        // A user who did the initial setup before.
        indEnviron settings("Ferx Pelrun Startup Test", "", {}, [] { return indEnviron::ScreenSize{1024, 768}; });
        // This indEnviron uses its own mutex name, so it counts as a first instance. Its
        // destruction at the end of the block stores the destination.
        settings.Destination = 6;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess cli;
    // The CLI writes a new file for destination 6 into a temporary folder that is removed when the
    // test ends.
    cli.start(program("pelrun-cli"), {"new", "--destination", "6", "-o", folder.filePath("handed.icf")});
    ASSERT_TRUE(cli.waitForFinished(10000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(program("pelrun"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The socket path is derived from the same mutex name the program uses. Its appearance means
    // the first copy accepts hand-overs.
    const QString socket = QString::fromStdString(platform::instanceSocketPath("Ferx Pelrun APP Exclusive Mutex"));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket) && waited.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(socket)) << "the first copy listens";

    // Started from the file manager in the file's folder, with the name alone.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setWorkingDirectory(folder.path());
    // Only the bare name is passed; the working directory supplies the folder.
    second.start(program("pelrun"), {"handed.icf"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    // Recent0 is written when the first copy exits. So the hand-over must have reached it and been
    // resolved against the second copy's working directory.
    EXPECT_EQ(settings.value("Recent File List/Recent0").toString(), folder.filePath("handed.icf"))
        << "the running copy opened the file by its full name";
}
