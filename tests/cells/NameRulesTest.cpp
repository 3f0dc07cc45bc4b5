/*
 * Tests the byte rules applied to stored names. ApplyNameRule rewrites in place the codes a
 * destination's receiver cannot show, ApplyTvNameRule limits TV names, and BankCaption builds a
 * bank's caption from its name in the image.
 */
#include "cells/NameRules.h"

#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(NameRules, KeepOnlyWhatTheReceiverCanShow)
{
    struct Case {
        int destination;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // Destination 1 turns '`', codes below 28 and the unused high codes into spaces, and drops
    // katakana; destination 0 keeps katakana. Only the first wide symbol (240..244) stays, and a
    // code dropped anyway does not use up that place, so 243 survives after 250.
    const Case cases[] = {
        {1, bytes("Air~`{|"), bytes("Air~ {|")},
        {1, {27, 28, 31, 127, 160, 224, 239, 245, 255}, bytes(" \x1c\x1f      ")},
        {1, {0xB1, 0xDF, 0xA1, 'A'}, bytes("   A")},         // katakana only in Japan
        {0, {0xB1, 0xDF, 0xA1, 0xA0, 0xE0}, {0xB1, 0xDF, 0xA1, ' ', ' '}},
        {15, {0xB1}, {0xB1}},
        {1, {241, 'A', 241, 'B'}, {241, 'A', ' ', 'B'}}, // one wide symbol per name
        {0, {' ', 240, 244, 242}, {' ', 240, ' ', ' '}},
        {1, {250, 243}, {' ', 243}},                     // a dropped code does not use up the symbol
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> name = c.in;
        ApplyNameRule(name.data(), name.size(), c.destination);
        EXPECT_EQ(name, c.out) << "destination " << c.destination;
    }
}

TEST(NameRules, TvNamesAreDigitsAndTheLettersAToJ)
{
    // Lowercase a..j are raised to capitals; k and every other character become spaces.
    const std::pair<std::string, std::string> cases[] = {
        {"12", "12"}, {"aj", "AJ"}, {"kK", "  "}, {"J9", "J9"}, {"-\xB1", "  "},
    };
    for (const auto& [in, out] : cases) {
        std::vector<uint8_t> name = bytes(in);
        ApplyTvNameRule(name.data(), name.size());
        EXPECT_EQ(name, bytes(out)) << in;
    }
}

TEST(NameRules, BankCaptionMarksTheReceiversOwnSymbols)
{
    cmcEeprom image;
    image.SetSize(38185);
    const uint8_t air[8] = {'A', 'i', 'r', 28, 240, 0xB1, 0, 230};
    image.Write(29441 + 2 * 8, air, 8);
    const uint8_t plain[8] = {'M', 'a', 'r', 'i', 'n', 'e', '`', '~'};
    image.Write(29441 + 25 * 8, plain, 8);

    // Bank C's name sits at 29441 + 2 * 8. In the caption, codes 28 and 240 come out as '*', 0xB1
    // is kept, and codes 0 and 230 become spaces, while '`' is kept.
    EXPECT_EQ(BankCaption(image, 2), "C: Air**\xB1  ");
    EXPECT_EQ(BankCaption(image, 25), "Z: Marine`~");
    EXPECT_EQ(BankCaption(image, 0), "A:         ");
}

} // namespace
