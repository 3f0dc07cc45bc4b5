/*
 * Tests indEnviron, which is built from a mutex name, a path string, the command-line arguments
 * and a screen-size callback. Only the first instance for a mutex name reads the user-scope
 * QSettings store for Ferx/Pelrun, and it writes its fields back when destroyed. So every block or
 * unique_ptr lifetime below decides when a write happens. The cases cover defaults, round trips,
 * clamped and damaged values, the packed Etc Data word, command-line switches, the two language
 * scopes and the write guards. The fixture clears the store before and after each test.
 */
#include "platform/SettingsStore.h"
#include "base/indEnviron.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <functional>

namespace {
// With this screen the expected defaults fit left = (1920 − 800) / 2 = 560 and top = 30% of (1080
// − 600) = 144.
const indEnviron::ScreenSize kScreen{1920, 1080};
// Every start() uses this name, so a second start() while another result is alive is a second
// instance.
const char* kMutex = "Ferx Pelrun Test Mutex";

// The returned object reads the settings now and writes them when it is destroyed.
std::unique_ptr<indEnviron> start(std::vector<std::string> args = {})
{
    return std::make_unique<indEnviron>(kMutex, "Software\\Ferx\\Pelrun", std::move(args),
                                        [] { return kScreen; });
}

// Writes one value straight into the store, bypassing indEnviron. Tests use it after an instance
// has written and been destroyed, to plant a changed or damaged value for the next start.
void writeUser(const char* key, const QVariant& value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    s.setValue(key, value);
}

class EnvironTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ClearSettings(); }
    void TearDown() override { testsupport::ClearSettings(); }
};
} // namespace

// With an empty store, the instance is first, asks for setup and takes the defaults. At exit it
// writes every group even though nothing was changed.
TEST_F(EnvironTest, FirstRunHasDefaultsNeedsSetupAndWritesEverythingAtExit)
{
    {
        auto env = start();
        ASSERT_TRUE(env->IsFirstInstance());
        EXPECT_TRUE(env->SetupNeeded());
        EXPECT_EQ(env->ValidMarker, indEnviron::kValidMarker);
        EXPECT_EQ(env->WindowWidth, 800);
        EXPECT_EQ(env->WindowHeight, 600);
        EXPECT_EQ(env->WindowLeft, 560);
        EXPECT_EQ(env->WindowTop, 144);
        EXPECT_EQ(env->FontSizePercentage, 100);
        EXPECT_EQ(env->ToolbarVisible, 1);
        EXPECT_EQ(env->SplitterPosition, 200);
    }
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    EXPECT_EQ(s.value("Global/BBT").toInt(), 753951);
    for (const char* key : {"Global/ComPort", "Global/ComSpeedHigh", "Global/Current Directory",
                            "Recent File List/Recent9", "View Option/FontSize Percentage",
                            "View Option/Toolbar Visible", "Window Position/SplitterV", "Setup/ModelType",
                            "Setup/Etc Data"})
        EXPECT_TRUE(s.contains(key)) << key;
}

// A 640 × 480 screen gives 90% sizes: 576 and 432. Left is (640 − 576) / 2 = 32 and top is 30% of
// 48 = 14.4, kept as 14.
TEST_F(EnvironTest, SmallScreenDefaultsAreNinetyPercent)
{
    auto env = std::make_unique<indEnviron>(kMutex, "", std::vector<std::string>{},
                                            [] { return indEnviron::ScreenSize{640, 480}; });
    EXPECT_EQ(env->WindowWidth, 576);
    EXPECT_EQ(env->WindowHeight, 432);
    EXPECT_EQ(env->WindowLeft, 32);
    EXPECT_EQ(env->WindowTop, 14);
}

TEST_F(EnvironTest, SettingsRoundTrip)
{
    {
        auto env = start();
        env->ComPort = 7;
        env->ComSpeedHigh = 1;
        env->CurrentDirectory = "/home/u/radio";
        // Adding b and then a to the front leaves a at index 0, as the checks below expect.
        env->Recent.AddToFront("/home/u/radio/b.icf");
        env->Recent.AddToFront("/home/u/radio/a.icf");
        env->FontSizePercentage = 120;
        env->ToolbarVisible = 0;
        // A negative left is stored and read back as it is.
        env->WindowLeft = -20;
        env->WindowTop = 33;
        env->WindowWidth = 1000;
        env->WindowHeight = 700;
        env->SplitterPosition = 260;
        env->Destination = 3;
        env->FccInhibit = 1;
        env->RxExpansion = 1;
        env->Language = 1;
    }
    auto env = start();
    // The destination stored by the first run is what makes setup unnecessary now.
    EXPECT_FALSE(env->SetupNeeded());
    EXPECT_EQ(env->ComPort, 7);
    EXPECT_EQ(env->ComSpeedHigh, 1);
    EXPECT_EQ(env->CurrentDirectory, "/home/u/radio");
    EXPECT_EQ(env->Recent.Entry(0), "/home/u/radio/a.icf");
    EXPECT_EQ(env->Recent.Entry(1), "/home/u/radio/b.icf");
    EXPECT_EQ(env->FontSizePercentage, 120);
    EXPECT_EQ(env->ToolbarVisible, 0);
    EXPECT_EQ(env->WindowLeft, -20);
    EXPECT_EQ(env->WindowTop, 33);
    EXPECT_EQ(env->WindowWidth, 1000);
    EXPECT_EQ(env->WindowHeight, 700);
    EXPECT_EQ(env->SplitterPosition, 260);
    EXPECT_EQ(env->Destination, 3);
    EXPECT_EQ(env->FccInhibit, 1);
    EXPECT_EQ(env->RxExpansion, 1);
    EXPECT_EQ(env->Language, 1);
}

TEST_F(EnvironTest, ComPortAndSpeedAreClampedWhenRead)
{
    struct Case {
        int storedPort, storedSpeed, port, speed;
    } cases[] = {{300, 5, 256, 1}, {-5, -1, 0, 0}, {12, 1, 12, 1}};
    for (const Case& c : cases) {
        testsupport::ClearSettings();
        { auto env = start(); env->Destination = 0; }
        writeUser("Global/ComPort", c.storedPort);
        writeUser("Global/ComSpeedHigh", c.storedSpeed);
        auto env = start();
        EXPECT_EQ(env->ComPort, c.port) << c.storedPort;
        EXPECT_EQ(env->ComSpeedHigh, c.speed) << c.storedSpeed;
    }
}

// Each case removes or retypes one key after a full store was written. That key falls back to its
// default, while ComPort 9 from the same store must still be read.
TEST_F(EnvironTest, AMissingOrMistypedValueCostsOnlyItself)
{
    struct Case {
        const char* key;
        QVariant value; // invalid: the value is removed
        std::function<void(const indEnviron&)> check;
    };
    const Case cases[] = {
        {"Window Position/Height", QVariant(), [](const indEnviron& e) { EXPECT_EQ(e.WindowHeight, 600); }},
        {"Setup/Etc Data", QVariant(), [](const indEnviron& e) { EXPECT_TRUE(e.SetupNeeded()); }},
        {"Recent File List/Recent0", QVariant(), [](const indEnviron& e) { EXPECT_EQ(e.Recent.Count(), 0); }},
        {"View Option/FontSize Percentage", "large", [](const indEnviron& e) { EXPECT_EQ(e.FontSizePercentage, 100); }},
        {"Global/Current Directory", QStringList{"a", "b"}, [](const indEnviron& e) { EXPECT_EQ(e.CurrentDirectory, ""); }},
    };
    for (const Case& c : cases) {
        testsupport::ClearSettings();
        {
            auto env = start();
            env->ComPort = 9;
            env->Destination = 2;
            env->WindowHeight = 500;
            env->CurrentDirectory = "/home/u";
            env->Recent.AddToFront("/home/u/a.icf");
        }
        if (c.value.isValid()) {
            writeUser(c.key, c.value);
        } else {
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
            s.remove(c.key);
        }
        auto env = start();
        SCOPED_TRACE(c.key);
        EXPECT_EQ(env->ComPort, 9);
        c.check(*env);
    }
}

TEST(EtcData, PackedValuesReadBackAndTamperingLosesTheDestination)
{
    // Every combination of 16 destinations and the two flags must pack and unpack to the same
    // three values.
    for (int d = 0; d < 16; ++d)
        for (int f = 0; f < 2; ++f)
            for (int r = 0; r < 2; ++r) {
                uint32_t v = indEnviron::PackEtcData(d, f, r);
                // The packed word may use only bits 11 to 17, bit 9, bit 1 and bits 4 to 6; any
                // other set bit fails this check.
                EXPECT_EQ(v & ~((0x7Fu << 11) | (1u << 9) | (1u << 1) | (0x7u << 4)), 0u);
                auto e = indEnviron::UnpackEtcData(v);
                EXPECT_EQ(e.destination, d);
                EXPECT_EQ(e.fccInhibit, f);
                EXPECT_EQ(e.rxExpansion, r);
            }
    uint32_t good = indEnviron::PackEtcData(5, 0, 1);
    int caught = 0;
    // Each listed bit of a good word is flipped on its own. At least six of these seven flips must
    // turn the destination into kNoDestination.
    for (uint32_t bit : {11u, 12u, 13u, 9u, 1u, 0u, 20u}) {
        auto e = indEnviron::UnpackEtcData(good ^ (1u << bit));
        caught += e.destination == indEnviron::kNoDestination;
    }
    EXPECT_GE(caught, 6) << "single-bit edits of the destination or flags are caught";
    // A destination in its bits with nothing else set is rejected as well.
    EXPECT_EQ(indEnviron::UnpackEtcData(5u << 11).destination, indEnviron::kNoDestination);
}

TEST_F(EnvironTest, TamperedEtcDataNeedsSetup)
{
    { auto env = start(); env->Destination = 4; }
    // Bit 12 lies inside the destination's bits, and the flipped word replaces the one the run
    // just wrote.
    writeUser("Setup/Etc Data", int(indEnviron::PackEtcData(4, 0, 0) ^ (1u << 12)));
    auto env = start();
    EXPECT_EQ(env->Destination, indEnviron::kNoDestination);
    // A lost destination brings setup back.
    EXPECT_TRUE(env->SetupNeeded());
    EXPECT_EQ(env->ComPort, 0);
}

TEST_F(EnvironTest, SetupSwitchInAnyCaseAndExactAdjustmentText)
{
    { auto env = start(); env->Destination = 1; }
    struct Case {
        const char* arg;
        bool setup;
        int adjust;
    } cases[] = {
        {"/SeTuP", true, 0},
        {"/setup", true, 0},
        {"setup", false, 0},
        {"UN-2431QyxmzwNenlc", false, 1},
        {"un-2431qyxmzwnenlc", false, 0},
    };
    // The setup switch matches in any case but needs its slash. The adjustment text must match
    // exactly, case included, to set AdjustmentMode to 1.
    for (const Case& c : cases) {
        auto env = start({c.arg});
        EXPECT_EQ(env->SetupNeeded(), c.setup) << c.arg;
        EXPECT_EQ(env->AdjustmentMode, c.adjust) << c.arg;
    }
}

// While first is alive, a second instance is not first and its ValidMarker differs. Its changes
// are never written.
TEST_F(EnvironTest, SecondInstanceReadsAndWritesNothing)
{
    auto first = start();
    first->ComPort = 5;
    {
        auto second = start();
        EXPECT_FALSE(second->IsFirstInstance());
        EXPECT_NE(second->ValidMarker, indEnviron::kValidMarker);
        second->ComPort = 77;
    }
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
    // first is still alive, so nothing has been written yet; a ComPort here could only have come
    // from second.
    EXPECT_FALSE(s.contains("Global/ComPort")) << "the second instance wrote settings";
    // Destroying first is what writes its ComPort 5, which the next first instance reads.
    first.reset();
    auto again = start();
    EXPECT_EQ(again->ComPort, 5);
}

TEST_F(EnvironTest, TheUsersLanguageWinsOverTheSystemsAndOnlyAChangeIsWrittenAndOnlyForTheUser)
{
    auto setLanguage = [](QSettings::Scope scope, int value) {
        QSettings s(QSettings::NativeFormat, scope, "Ferx", "Pelrun");
        s.setValue("Language", value);
    };
    auto stored = [](QSettings::Scope scope) {
        QSettings s(QSettings::NativeFormat, scope, "Ferx", "Pelrun");
        s.setFallbacksEnabled(false); // the user scope would show the system file's value
        return s.contains("Language") ? s.value("Language").toInt() : -1;
    };
    struct Case {
        int system, user; // -1: not stored
        int language;
    } cases[] = {
        {-1, -1, 0}, {1, -1, 1}, {-1, 1, 1}, {1, 0, 0}, {0, 1, 1}, {1, 7, 0}, {7, -1, 0},
    };
    for (const Case& c : cases) {
        testsupport::ClearSettings();
        if (c.system >= 0)
            setLanguage(QSettings::SystemScope, c.system);
        if (c.user >= 0)
            setLanguage(QSettings::UserScope, c.user);
        EXPECT_EQ(start()->Language, c.language) << "system " << c.system << ", user " << c.user;
        // A run that leaves the language alone writes it nowhere.
        EXPECT_EQ(stored(QSettings::SystemScope), c.system);
        EXPECT_EQ(stored(QSettings::UserScope), c.user);
    }

    // A language changed in the run goes to the user's file; the system file stays as it was.
    testsupport::ClearSettings();
    setLanguage(QSettings::SystemScope, 1);
    // The temporary returned by start() is destroyed at the end of this statement, so its write
    // happens before the next line.
    start()->Language = 0;
    EXPECT_EQ(stored(QSettings::UserScope), 0);
    EXPECT_EQ(stored(QSettings::SystemScope), 1);
    EXPECT_EQ(start()->Language, 0);
    // Setting the same value again still leaves 0 in the user's file.
    start()->Language = 0;
    EXPECT_EQ(stored(QSettings::UserScope), 0);

    testsupport::ClearSettings();
    start()->Language = 1;
    EXPECT_EQ(stored(QSettings::UserScope), 1);
    // With no system value at the start, changing the language must not create a system file.
    EXPECT_FALSE(QFile::exists(QSettings(QSettings::NativeFormat, QSettings::SystemScope, "Ferx", "Pelrun").fileName()));
}

TEST_F(EnvironTest, AWrongMarkerNeverMakesADestinationUpAndNoDestinationKeepsAskingForSetup)
{
    { auto env = start(); env->Destination = 3; env->ComPort = 5; }
    // A wrong marker value is planted over the one just written.
    writeUser("Global/BBT", 12345);
    {
        auto env = start();
        // The destination and ComPort are still read from the store despite the marker.
        EXPECT_FALSE(env->SetupNeeded());
        EXPECT_EQ(env->Destination, 3) << "the stored destination stays, it does not become 0";
        EXPECT_EQ(env->ComPort, 5);
    }
    // Without a stored destination none is known: setup is needed, and what is written at exit
    // still knows none, so setup is asked again at the next start.
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
        // Removing the Setup group removes the stored destination.
        s.remove("Setup");
    }
    {
        auto env = start({"UN-2431QyxmzwNenlc"});
        EXPECT_TRUE(env->SetupNeeded());
        EXPECT_EQ(env->Destination, indEnviron::kNoDestination);
        // The adjustment switch works even while setup is needed.
        EXPECT_EQ(env->AdjustmentMode, 1);
    }
    auto env = start();
    // The instance above wrote no destination at exit, so setup is asked for again.
    EXPECT_TRUE(env->SetupNeeded());
    EXPECT_EQ(env->Destination, indEnviron::kNoDestination);
}

TEST_F(EnvironTest, WriteGuardsAreStoredAndTheCommandLineTurnsThemOffForOneRun)
{
    {
        auto env = start();
        // Both guards are on by default; turning verify off in a run is stored for later runs.
        EXPECT_TRUE(env->BackupOn());
        EXPECT_TRUE(env->VerifyOn());
        env->Destination = 1;
        env->SetVerifyOn(false);
    }
    {
        // The switch turns backup off for this run only.
        auto env = start({"--no-backup"});
        EXPECT_FALSE(env->BackupOn());
        EXPECT_FALSE(env->VerifyOn());
        // A change made during the run is stored even though the switch turned the guard off.
        env->SetBackupOn(true); // from the menu: on again, and stored
        EXPECT_TRUE(env->BackupOn());
    }
    {
        auto env = start();
        EXPECT_TRUE(env->BackupOn());
        // Verify stays off because that was stored two runs earlier.
        EXPECT_FALSE(env->VerifyOn());
    }
    // Settings from before the guards existed keep both on.
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Ferx", "Pelrun");
        // Without the Clone group both guards read as on, while the stored destination still
        // spares setup.
        s.remove("Clone");
    }
    auto older = start();
    ASSERT_TRUE(older->IsFirstInstance());
    EXPECT_FALSE(older->SetupNeeded());
    EXPECT_TRUE(older->VerifyOn());
}
