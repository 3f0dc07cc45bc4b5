// How the value editors show their values, and names as text.
#include "cells/CellFormat.h"
#include "cells/NamePainter.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(CellFormat, FrequenciesChannelNumbersAndHex)
{
    EXPECT_EQ(FormatFrequency(145000000), "145.000000");
    EXPECT_EQ(FormatFrequency(150000), "  0.150000");
    EXPECT_EQ(FormatFrequency(3304999990u), "3304.999990");
    EXPECT_EQ(FormatFrequency(118008330), "118.008330");

    const std::pair<int, const char*> channels[] = {{1000, " 0A"}, {1001, " 0B"}, {1010, " 5A"}, {1049, "24B"},
                                                     {12, "12"},    {999, "999"},  {0, "0"}};
    for (auto [value, text] : channels)
        EXPECT_EQ(FormatChannelNumber(value), text) << value;

    EXPECT_EQ(FormatHex(1), "01");
    EXPECT_EQ(FormatHex(127), "7F");
    EXPECT_EQ(FormatNumber(15, 1), "16");
}

TEST(CellFormat, BitsFieldsShowTheirLabelsOrUnderscores)
{
    // Banks A and C of the A..J slice; the tenth digit shows as 0.
    EXPECT_EQ(FormatBits(0b101, 1, 10, BitLabels::Letters), "A_C_______");
    EXPECT_EQ(FormatBits(1u << 9, 1, 10, BitLabels::Digits), "_________0");
    EXPECT_EQ(FormatBits(1u << 10 | 1u << 19, 11, 20, BitLabels::Letters), "K________T");
    EXPECT_EQ(FormatBits(1u << 25, 21, 26, BitLabels::Letters), "_____Z");
}

TEST(CellFormat, TextFieldsAndTrackNames)
{
    const uint8_t comment[] = {'H', 'i', 0x01, 'x', 0xB1, ' ', ' '};
    EXPECT_EQ(FormatTextField(comment, sizeof comment), "Hi x");

    EXPECT_EQ(FormatTrackName("Morning news"), "Morning ...");
    EXPECT_EQ(FormatTrackName("12345678"), "12345678");
    EXPECT_EQ(FormatTrackName(""), "");
    // A double-byte character counts as one.
    platform::setTextEncoding(platform::TextEncoding::ShiftJis);
    EXPECT_EQ(FormatTrackName("\x83\x65\x83\x58\x83\x67" "abcdef"), "\x83\x65\x83\x58\x83\x67" "abcde...");
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
}

TEST(NameText, ShowsWhatTheReceiverDraws)
{
    const uint8_t name[] = {0xB1, 92, 0xF0, 0xF1, 28, 'a', 0x7F, 230};
    // Export: katakana as spaces, a backslash, the first wide symbol only.
    EXPECT_EQ(NameAsUtf8(name, sizeof name, 1), " \\\u2708 \u2192a  ");
    // Japanese: half-width katakana and the yen sign.
    EXPECT_EQ(NameAsUtf8(name, sizeof name, 0), "\uFF71\u00A5\u2708 \u2192a  ");
}

TEST(NamePainter, ScalesToTheRowStopsAtTheEdgeAndMarksCharactersPastTheField)
{
    const uint8_t a[] = {'A'};
    // Row of 18 pixels: dots of 2, the 8 dot rows centred in 16 of them.
    std::vector<NameDot> dots = LayoutName(a, 1, 8, 1, cmcRect{0, 0, 100, 18});
    // 'A' is F8 24 22 24 F8: columns 0 and 4 are runs over rows 3..7.
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots.front().rect, (cmcRect{4, 1 + 3 * 2, 6, 1 + 8 * 2}));
    EXPECT_EQ(dots.back().rect, (cmcRect{4 + 4 * 2, 1 + 3 * 2, 6 + 4 * 2, 1 + 8 * 2}));

    const uint8_t long10[] = {'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H'};
    std::vector<NameDot> all = LayoutName(long10, 10, 8, 1, cmcRect{0, 0, 1000, 10});
    size_t beyond = 0;
    for (const NameDot& d : all)
        beyond += d.beyondField;
    EXPECT_EQ(beyond * 5, all.size()); // two of ten equal glyphs

    std::vector<NameDot> clipped = LayoutName(long10, 10, 8, 1, cmcRect{0, 0, 20, 10});
    for (const NameDot& d : clipped)
        EXPECT_LT(d.rect.left, 20);
    EXPECT_LT(clipped.size(), all.size());
}

} // namespace
