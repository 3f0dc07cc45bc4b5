/*
 * Checks the process-wide platform services the program calls: message boxes answered by a test
 * responder that records each request, the fatal path that shows a stop box and exits with code 3,
 * the text codec whose mapping and lead-byte test follow the encoding last set, and the settings
 * store's typed reads. The handler, the encoding and the settings file are global, so each test
 * sets or clears the one it uses.
 */
#include "platform/Fatal.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"

#include <QSettings>
#include <gtest/gtest.h>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

TEST(MessageBox, ResponderRecordsAndAnswersInOrder)
{
    testsupport::Responder responder;
    responder.Queue(Answer::No);
    responder.Queue(Answer::Cancel);
    // The responder hands out its queued answers in order; the third box, with the queue used up
    // and no button set given, still comes back Ok.
    EXPECT_EQ(platform::showMessage("Save changes ?", "Pelrun", Icon::Exclamation, Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(platform::showMessage("again", "Pelrun", Icon::Question, Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(platform::showMessage("done", "Pelrun", Icon::Stop), Answer::Ok);
    ASSERT_EQ(responder.Boxes().size(), 3u);
    EXPECT_EQ(responder.Boxes()[0].text, "Save changes ?");
    EXPECT_EQ(responder.Boxes()[0].icon, Icon::Exclamation);
    EXPECT_EQ(responder.Boxes()[2].icon, Icon::Stop);
}

TEST(FatalDeath, ShowsAStopBoxThenExitsWithThree)
{
    // This runs in a death-test child. The handler prints only for Stop boxes, so the expected
    // stderr shows that the message is written before the box and that the caption is the last
    // part of the program path, "pelrun".
    EXPECT_EXIT(
        {
            platform::setMessageHandler([](const platform::MessageRequest& r) {
                if (r.icon == Icon::Stop)
                    std::fprintf(stderr, "[box %s]\n", r.caption.c_str());
                return Answer::Ok;
            });
            platform::setProgramName("/opt/x/pelrun");
            platform::fatal("Self Check Error.\nEEPROM Map is too large.");
        },
        ::testing::ExitedWithCode(3), "Self Check Error.\nEEPROM Map is too large.\n\\[box pelrun\\]");
}

TEST(TextCodec, ShiftJisUsesTheWindowsMappingAndLeadBytesOnlyForJapanese)
{
    platform::setTextEncoding(platform::TextEncoding::ShiftJis);
    EXPECT_EQ(platform::toQString("\x81\x60"), QString(QChar(0xFF5E))) << "0x8160 is the fullwidth tilde";
    EXPECT_EQ(platform::toQString("\x83\x65\x83\x58\x83\x67"), QString::fromUtf8("テスト"));
    EXPECT_EQ(platform::fromQString(QString::fromUtf8("受信機")), std::string("\x8e\xf3\x90\x4d\x8b\x40"));
    EXPECT_TRUE(platform::isLeadByte(0x81));
    EXPECT_TRUE(platform::isLeadByte(0xFC));
    EXPECT_FALSE(platform::isLeadByte(0xA0));
    // The encoding is global: after the switch, 0x81 is no longer a lead byte. This test leaves
    // Windows1252 set.
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
    EXPECT_FALSE(platform::isLeadByte(0x81));
    EXPECT_EQ(platform::toQString("\x80\xe9"), QString::fromUtf8("€é"));
    EXPECT_EQ(platform::fromQString(QString::fromUtf8("€é")), "\x80\xe9");
}

TEST(SettingsStore, ReadsCheckTheType)
{
    testsupport::ClearSettings();
    platform::SettingsStore store(platform::SettingsStore::Scope::User);
    EXPECT_FALSE(store.hasGroup("Global"));
    ASSERT_TRUE(store.writeInt("Global", "ComPort", 3));
    ASSERT_TRUE(store.writeString("Global", "Current Directory", "/tmp/x"));
    ASSERT_TRUE(store.writeString("Global", "Word", "abc"));
    ASSERT_TRUE(store.sync());

    platform::SettingsStore again(platform::SettingsStore::Scope::User);
    EXPECT_TRUE(again.hasGroup("Global"));
    EXPECT_EQ(again.readInt("Global", "ComPort"), 3);
    EXPECT_EQ(again.readString("Global", "Current Directory"), "/tmp/x");
    // "Word" holds a string, so the typed read gives no value rather than a converted one, just as
    // a key that was never written does.
    EXPECT_FALSE(again.readInt("Global", "Word").has_value());
    EXPECT_FALSE(again.readInt("Global", "Missing").has_value());
    EXPECT_EQ(again.fileName(), testsupport::UserSettingsFile());
    testsupport::ClearSettings();
}
