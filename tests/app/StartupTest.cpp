// The desktop program as a user starts it: one copy at a time, settings kept between runs.
#include "tests/support/TempSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QString program(const char* name) { return qEnvironmentVariable("PELRUN_BIN") + "/" + name; }

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    while (!QFile::exists(lockDir + "/Ferx_Pelrun_APP_Exclusive_Mutex.lock") && waited.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(lockDir + "/Ferx_Pelrun_APP_Exclusive_Mutex.lock"));

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(program("pelrun"), {"/setup"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(testsupport::UserSettingsFile())))
        << "the second copy wrote settings";

    first.terminate();
    first.waitForFinished(10000);
}

TEST(Cli, TextPrintsALineAndAMissingKeyTakesTheFatalPath)
{
    QProcess cli;
    cli.start(program("pelrun-cli"), {"text", "GI_Sys_AppTitle"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardOutput(), "Pelrun\n");

    cli.start(program("pelrun-cli"), {"text", "GI_App_InitialSetup_Form_Caption", "--language", "1"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8("初期設定\n"));

    cli.start(program("pelrun-cli"), {"text", "GI_No_Such_Key"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 3);
    EXPECT_TRUE(cli.readAllStandardError().contains("GTEX Error !\nThe index 'GI_No_Such_Key' was not found."));

    cli.start(program("pelrun-cli"), {"--version"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("pelrun-cli "));
}
