// Starting with a settings file that was edited by hand, cut short or overwritten: the program
// comes up with the damaged values at their defaults, keeps everything else, shows a sound
// File menu, and writes the kept settings back at exit.
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/LogicIds.h"
#include "cells/indActiveCell.h"
#include "image/CloneMap.h"
#include "markup/cuiMenu.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"
#include "ui/QtMenuPort.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const indEnviron::ScreenSize kScreen{1024, 768};
const char* kMutex = "Ferx Pelrun Damaged Settings Test";

// The File menu's four recent-file items as the user sees them.
struct RecentItem {
    std::string text;
    bool enabled = false;
    bool visible = false;
    bool operator==(const RecentItem&) const = default;
};
// Lets gtest print an item in failure messages, for example "&1 kept.icf" enabled, or "..."
// disabled hidden for an item that is not shown.
std::ostream& operator<<(std::ostream& out, const RecentItem& i)
{
    return out << '"' << i.text << '"' << (i.enabled ? " enabled" : " disabled") << (i.visible ? "" : " hidden");
}

// Each test gets a fresh temporary folder, an empty settings store, a manual clock and timer
// service and its own event manager, all installed as globals in SetUp and removed again in
// TearDown.
class DamagedSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Starts every test without a settings file, so nothing from an earlier test is loaded.
        testsupport::ClearSettings();
        // The globals point at members of this fixture, so TearDown must reset them to null before
        // the fixture's members are destroyed.
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        SetEvMan(&events_);
        existing_ = path("kept.icf");
        gone_ = path("gone.icf");
        // A blank image of the program's size that holds only the format tag at its address; the
        // recent-file test shows this is enough for the program to open kept.icf.
        cmcEeprom image;
        image.SetSize(int32_t(indMain::kImageSize));
        image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()),
                    int32_t(clonemap::kFormatTag.size()));
        // kept.icf must exist on disk, because several cases expect it to survive as a recent file
        // that still opens.
        ASSERT_EQ(clonemap::WriteFile(existing_, image), 0);
    }
    void TearDown() override
    {
        SetEvMan(nullptr);
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
        testsupport::ClearSettings();
    }

    // Joins the name onto the temporary folder with '/', so "kept.icf" becomes
    // "<folder>/kept.icf".
    [[nodiscard]] std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    // The settings file an ordinary run leaves: COM 3, destination 2, font 120 %, and two
    // recent files of which the second no longer exists.
    QByteArray ordinaryFile()
    {
        {
            // This indEnviron lives only inside the braces; its destruction writes the settings
            // file, which read() then returns.
            indEnviron env(kMutex, "", {}, [] { return kScreen; });
            env.ComPort = 3;
            env.Destination = 2;
            env.FontSizePercentage = 120;
            env.CurrentDirectory = dir_.path().toStdString();
            // AddToFront puts each entry first, so after both calls existing_ is entry 0 and gone_
            // is entry 1.
            env.Recent.AddToFront(gone_);
            env.Recent.AddToFront(existing_);
        }
        return read();
    }
    static QByteArray read()
    {
        QFile f(QString::fromStdString(testsupport::UserSettingsFile()));
        // A file that cannot be opened reads as an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QByteArray& text)
    {
        QFile f(QString::fromStdString(testsupport::UserSettingsFile()));
        // Truncate makes a shorter damaged text replace the whole file, leaving no tail of the
        // previous one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Starts as the program does, with the main window, and hands both to check.
    void start(const std::function<void(indEnviron&, indMain&, MainForm&)>& check)
    {
        // Declared first, so it is destroyed last, after everything built below it in this
        // function.
        testsupport::ScopedTexts texts;
        // Loads the settings file as a program start does; its destruction at the end of start
        // writes the kept values back.
        indEnviron environ(kMutex, "", {}, [] { return kScreen; });
        SetEnviron(&environ);
        {
            // The inner scope destroys form and main before the environment is unset and
            // destroyed.
            indMain main;
            InstallProgramActiveCell(environ);
            MainForm form(environ, &main);
            form.show();
            // Runs 60 ms of manual timer time and then the pending Qt events, so that timer-driven
            // start-up work has finished before check inspects the window.
            timers_.advance(60);
            QCoreApplication::processEvents();
            check(environ, main, form);
            form.close();
            SetActiveCellFactory({});
        }
        SetEnviron(nullptr);
    }

    static std::vector<RecentItem> recentItems(indMain& main, MainForm& form)
    {
        // Refreshes the states first, so that enabled and visible reflect the recent list as it is
        // now.
        main.Menu()->RefreshStates();
        // Child 0 of the menu root is taken to be the File menu.
        int32_t file = main.Menu()->Children(cmcMenuPort::kRoot).at(0);
        std::vector<RecentItem> items;
        for (int32_t item : main.Menu()->Children(file)) {
            // Only items whose cell logic is CL_Menu_File_Recent are collected, and they keep
            // their menu order.
            if (main.Menu()->CellOf(item)->logic != logic::CL_Menu_File_Recent)
                continue;
            QAction* a = form.MenuPort()->Action(item);
            items.push_back({a->text().toStdString(), a->isEnabled(), a->isVisible()});
        }
        EXPECT_EQ(items.size(), 4u);
        // After a failed count check, resize pads with disabled, hidden items or drops extra ones,
        // so callers can still index 0 to 3.
        items.resize(4);
        return items;
    }

    QTemporaryDir dir_;
    platform::ManualClock clock_;
    // Built from clock_, which is declared earlier and therefore constructed first.
    platform::ManualTimerService timers_{clock_};
    cmcEvMan events_;
    testsupport::Responder responder_;
    std::string existing_;
    std::string gone_;
};

// Replaces every match of the pattern and returns the text unchanged if nothing matches; the
// callers check that their target text is present first.
QByteArray replaced(QByteArray text, const char* pattern, const char* by)
{
    return QString::fromUtf8(text).replace(QRegularExpression(pattern), by).toUtf8();
}

} // namespace

TEST_F(DamagedSettings, AnOrdinaryRunWithoutRecentFilesShowsOneDisabledEntry)
{
    { indEnviron env(kMutex, "", {}, [] { return kScreen; }); env.Destination = 1; }
    // Makes sure the condition under test, empty stored values, really occurs.
    ASSERT_TRUE(read().contains("Recent0=\n")) << "an ordinary run stores empty values";
    start([&](indEnviron& env, indMain& main, MainForm& form) {
        EXPECT_EQ(env.Recent.Count(), 0);
        std::vector<RecentItem> items = recentItems(main, form);
        EXPECT_FALSE(items[0].enabled) << items[0];
        EXPECT_TRUE(items[0].visible) << items[0];
        // rfind with position 0 checks for a prefix; the disabled placeholder must not carry the
        // "&1" prefix that real entries get.
        EXPECT_EQ(items[0].text.rfind("&1", 0), std::string::npos) << items[0];
        for (size_t i = 1; i < 4; ++i)
            EXPECT_FALSE(items[i].visible) << items[i];
        // Choosing entry 0 while the recent list is empty must do nothing.
        main.Run(cmcMainOps::Command::FileRecent, 0);
        EXPECT_TRUE(responder_.Boxes().empty()) << "nothing to open, nothing to say";
    });
}

TEST_F(DamagedSettings, EachDamagedValueTakesItsDefaultAndTheRestIsKept)
{
    // Built once; every case below edits a copy of this text.
    const QByteArray ordinary = ordinaryFile();
    // Makes sure the replace patterns have something to match, so no case passes with an unchanged
    // file.
    ASSERT_TRUE(ordinary.contains("ComPort=3"));
    struct Case {
        const char* name;
        QByteArray file;
        bool keepsTheRest; // COM port, destination, font size and the recent files survive
        std::function<void(const indEnviron&)> check;
    };
    QByteArray binary;
    // 4096 bytes computed from their index, including zero bytes and bytes above 0x7F, so the file
    // cannot be read as text.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const Case cases[] = {
        {"a word for the COM port", replaced(ordinary, "ComPort=3", "ComPort=three"), false,
         [](const indEnviron& e) {
             // The unreadable port falls back to 0, while destination and recent files on other
             // lines are still read.
             EXPECT_EQ(e.ComPort, 0);
             EXPECT_EQ(e.Destination, 2);
             EXPECT_EQ(e.Recent.Count(), 2);
         }},
        {"a word for the font size", replaced(ordinary, "FontSize%20Percentage=120", "FontSize%20Percentage=big"),
         false,
         [](const indEnviron& e) {
             EXPECT_EQ(e.FontSizePercentage, 100);
             EXPECT_EQ(e.ComPort, 3);
         }},
        {"a font size the menu does not offer", replaced(ordinary, "Percentage=120", "Percentage=100000"), false,
         [](const indEnviron& e) { EXPECT_EQ(e.FontSizePercentage, 100); }},
        {"a word for the destination", replaced(ordinary, "Etc%20Data=\\d+", "Etc%20Data=US"), false,
         [](const indEnviron& e) {
             // A destination that cannot be read leaves none set, so the program asks for setup
             // again; the lines around it are kept.
             EXPECT_EQ(e.Destination, indEnviron::kNoDestination);
             EXPECT_TRUE(e.SetupNeeded());
             EXPECT_EQ(e.ComPort, 3);
             EXPECT_EQ(e.Recent.Count(), 2);
         }},
        {"huge bounds", replaced(replaced(ordinary, "Left=-?\\d+", "Left=2147483647"), "Width=\\d+", "Width=99999999"),
         true,
         [](const indEnviron& e) {
             // The expected values 112 and 800 agree with an 800-wide window centred on the
             // 1024-wide screen: (1024 - 800) / 2 = 112.
             EXPECT_EQ(e.WindowLeft, 112);
             EXPECT_EQ(e.WindowWidth, 800);
         }},
        {"negative bounds", replaced(replaced(ordinary, "Height=\\d+", "Height=-600"), "SplitterV=\\d+", "SplitterV=-5"),
         true,
         [](const indEnviron& e) {
             // Negative height and splitter values take 600 and 200.
             EXPECT_EQ(e.WindowHeight, 600);
             EXPECT_EQ(e.SplitterPosition, 200);
         }},
        {"a validity marker of another program", replaced(ordinary, "BBT=\\d+", "BBT=1"), true, nullptr},
        {"a list where a file name belongs", replaced(ordinary, "Recent1=[^\\n]*", "Recent1=a, b"), false,
         [this](const indEnviron& e) {
             // The entry holding a list is dropped, and only the existing file stays.
             ASSERT_EQ(e.Recent.Count(), 1);
             EXPECT_EQ(e.Recent.Entry(0), existing_);
         }},
        {"a file cut short", ordinary.left(ordinary.indexOf("Recent1=")), false,
         [this](const indEnviron& e) {
             // Keys before the cut are kept; the expectations show the font size and the
             // destination are read as missing, so they take their defaults.
             EXPECT_EQ(e.ComPort, 3);
             EXPECT_EQ(e.Recent.Entry(0), existing_);
             EXPECT_EQ(e.FontSizePercentage, 100);
             EXPECT_TRUE(e.SetupNeeded());
         }},
        {"an empty file", QByteArray(), false,
         [](const indEnviron& e) {
             EXPECT_EQ(e.Recent.Count(), 0);
             EXPECT_TRUE(e.SetupNeeded());
         }},
        {"a binary file", binary, false,
         [](const indEnviron& e) {
             EXPECT_EQ(e.Recent.Count(), 0);
             EXPECT_TRUE(e.SetupNeeded());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        std::vector<std::string> recent;
        // -1 stays if check never ran, so the after-exit comparison fails instead of comparing
        // defaults.
        int32_t port = -1, fontSize = -1;
        start([&](indEnviron& env, indMain& main, MainForm& form) {
            for (int i = 0; i < env.Recent.Count(); ++i)
                recent.push_back(env.Recent.Entry(i));
            port = env.ComPort;
            fontSize = env.FontSizePercentage;
            if (c.keepsTheRest) {
                EXPECT_EQ(env.ComPort, 3);
                EXPECT_EQ(env.Destination, 2);
                EXPECT_FALSE(env.SetupNeeded());
                EXPECT_EQ(env.FontSizePercentage, 120);
                EXPECT_EQ(env.Recent.Count(), 2);
            }
            if (c.check)
                c.check(env);
            // The window lies on the screen with a size a user can handle.
            QRect shown = form.geometry();
            EXPECT_GE(shown.width(), 400);
            EXPECT_LE(shown.width(), indEnviron::kWindowExtentLimit);
            // The window's left edge must leave at least 16 pixels of it on the 1024-wide screen.
            EXPECT_LE(shown.left(), 1024 - 16);
            // Every recent file is an enabled entry; without any, one disabled entry shows.
            std::vector<RecentItem> items = recentItems(main, form);
            for (int i = 0; i < 4; ++i) {
                bool entry = i < env.Recent.Count();
                EXPECT_EQ(items[size_t(i)].enabled, entry) << items[size_t(i)];
                EXPECT_EQ(items[size_t(i)].visible, entry || i == 0) << items[size_t(i)];
                if (entry) {
                    // Real entries start with "&N ", where N is the position counted from 1, for
                    // example "&2 ".
                    EXPECT_EQ(items[size_t(i)].text.rfind("&" + std::to_string(i + 1) + " ", 0), 0u) << items[size_t(i)];
                }
            }
        });
        // What was kept is written back at exit, and loads again the same.
        indEnviron again(kMutex, "", {}, [] { return kScreen; });
        EXPECT_EQ(again.ComPort, port);
        EXPECT_EQ(again.FontSizePercentage, fontSize);
        ASSERT_EQ(again.Recent.Count(), int(recent.size()));
        for (size_t i = 0; i < recent.size(); ++i)
            EXPECT_EQ(again.Recent.Entry(int(i)), recent[i]);
        again.ValidMarker = 0; // leave the file for the next case to replace
    }
}

TEST_F(DamagedSettings, ARecentFileThatNoLongerExistsGivesTheOpenMessageAndKeepsTheDocument)
{
    // Entry 0 is kept.icf, which exists, and entry 1 is gone.icf, which was never written.
    write(ordinaryFile());
    start([&](indEnviron& env, indMain& main, MainForm& form) {
        ASSERT_EQ(env.Recent.Entry(1), gone_);
        // Opens kept.icf first, so that there is a named document that the failed open must leave
        // alone.
        main.Run(cmcMainOps::Command::FileRecent, 0);
        ASSERT_EQ(main.FileName(), existing_);
        cmcEeprom before;
        before.SetSize(main.CurrentImage().GetSize());
        // A copy of the open image, compared after the failed open.
        before.Assign(main.CurrentImage());

        main.Run(cmcMainOps::Command::FileRecent, 1);
        ASSERT_EQ(responder_.Boxes().size(), 1u);
        EXPECT_EQ(responder_.Boxes()[0].text, "File error.\n\nCannot open the file.");
        EXPECT_EQ(main.FileName(), existing_);
        EXPECT_TRUE(main.CurrentImage().IsSame(before));
        EXPECT_FALSE(main.Modified());
        EXPECT_EQ(env.Recent.Count(), 2) << "the entry stays, the file may come back";
        // The entry is shown by its name alone, because the current directory recorded in the
        // settings is the file's folder.
        EXPECT_EQ(recentItems(main, form)[1].text, "&2 gone.icf");
    });
}
