/*
 * Tests the text store. Lines are fetched by key and offset, and only the first overlay attached
 * is accepted. Keys after the end marker are never indexed, repeated lookups still reach every
 * key, and a missing key ends the process. A Japanese overlay read under Shift JIS is also
 * checked.
 */
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <gtest/gtest.h>

namespace {
// A small overlay with the shapes that matter: a repeated key, a lone "#", keys after the end.
const char* const kLines[] = {
    "#First", "one", "two", "three",
    "#Twice", "first occurrence",
    "#Block", "a", "#", "",
    "#Twice", "second occurrence",
    "#K1", "1", "#K2", "2", "#K3", "3", "#K4", "4", "#K5", "5", "#K6", "6", "#K7", "7", "#K8", "8",
    "#K9", "9", "#K10", "10", "#K11", "11",
    "#End_Of_Ovl",
    "#AfterEnd", "never",
};
// The entry count comes from the array itself, so adding lines to the table keeps it right.
const Overlay kSmall{kLines, sizeof kLines / sizeof *kLines};
} // namespace

TEST(TextStore, EnglishOverlayStartsWithTheProgramTitle)
{
    cmcGTex store;
    ASSERT_TRUE(store.AttachOverlay(kOverlayEnglish));
    EXPECT_EQ(store.GetText("GI_Sys_AppTitle", 0), "Pelrun");
    EXPECT_FALSE(store.AttachOverlay(kSmall)) << "a second attach is refused";
    EXPECT_EQ(store.GetText("GI_Sys_AppTitle"), "Pelrun");
}

TEST(TextStore, ReadsLinesInAnyOrderFromTheCursorOrTheBlockStart)
{
    cmcGTex store;
    // The offset counts lines after the key line and runs on past the block, into the following
    // keys, without stopping.
    store.AttachOverlay(kSmall);
    struct Step {
        const char* key;
        int line;
        const char* text;
    } steps[] = {
        {"First", 0, "one"}, {"First", 1, "two"}, {"First", 2, "three"},
        {"First", 1, "two"},        // earlier line: restarts from the block start
        {"First", 3, "#Twice"},     // past the block: the next key line
        {"First", 4, "first occurrence"},
        {"Block", 1, "#"},          // a lone "#" is not a key line
        {"Block", 2, ""},
        {"Block", 3, "#Twice"},
        {"Twice", 0, "first occurrence"}, // the first occurrence wins
        {"K11", 0, "11"},
        {"End_Of_Ovl", 0, "#AfterEnd"},
    };
    // The steps run in order, and some of them depend on where the previous lookup left the
    // store's cursor.
    for (const Step& s : steps)
        EXPECT_EQ(store.GetText(s.key, s.line), s.text) << s.key << " " << s.line;
}

TEST(TextStore, KeysAfterTheEndAreNeverIndexed)
{
    cmcGTex store;
    store.AttachOverlay(kSmall);
    EXPECT_TRUE(store.HasKey("K5"));
    EXPECT_FALSE(store.HasKey("AfterEnd"));
    EXPECT_TRUE(store.HasKey("End_Of_Ovl"));
}

TEST(TextStore, MoveToFrontKeepsEveryKeyReachable)
{
    cmcGTex store;
    store.AttachOverlay(kSmall);
    // Index everything, then touch late entries so they move to the front repeatedly.
    EXPECT_TRUE(store.HasKey("End_Of_Ovl"));
    // Three rounds make each key be looked up again after other keys have moved ahead of it.
    for (int round = 0; round < 3; ++round)
        for (const char* key : {"End_Of_Ovl", "K11", "K10", "K9", "First", "K1"})
            EXPECT_TRUE(store.HasKey(key)) << key;
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(store.GetText("K" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(store.GetText("First", 2), "three");
}

TEST(TextStoreDeath, MissingKeyIsFatal)
{
    cmcGTex store;
    store.AttachOverlay(kSmall);
    // EXPECT_EXIT runs the call in a child process and checks exit code 3 and the stderr text,
    // which is matched as a regular expression.
    EXPECT_EXIT((void)store.GetText("Nope"), ::testing::ExitedWithCode(3),
                "GTEX Error !\nThe index 'Nope' was not found.");
    // A store with no overlay attached fails the same way.
    cmcGTex empty;
    EXPECT_EXIT((void)empty.GetText("First"), ::testing::ExitedWithCode(3), "The index 'First' was not found");
}

TEST(TextStore, JapaneseOverlayIsShiftJisWithTheSameLeadingKeys)
{
    // The encoding is global state, so it is set before the overlay is read and put back to
    // Windows-1252 for the tests that follow.
    platform::setTextEncoding(platform::TextEncoding::ShiftJis);
    cmcGTex ja;
    ja.AttachOverlay(kOverlayJapanese);
    EXPECT_EQ(platform::toQString(ja.GetText("GI_App_InitialSetup_Form_Caption")), QString::fromUtf8("初期設定"));
    EXPECT_EQ(ja.GetText("GI_Sys_AppTitle"), "Pelrun");
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
}
