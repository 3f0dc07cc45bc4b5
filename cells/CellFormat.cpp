/*
 * Turns stored values into the text each value editor shows in a cell; every function works on its
 * arguments alone, and only FormatTrackName needs the platform codec to tell double-byte
 * characters.
 */
#include "cells/CellFormat.h"

#include "platform/TextCodec.h"

#include <cinttypes>
#include <cstdio>

std::string FormatNumber(int64_t value, int64_t base) { return std::to_string(value + base); }

std::string FormatHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string FormatChannelNumber(int64_t value)
{
    if (value < 1000 || value > 1050)
        return std::to_string(value);
    // Each pair has two names, A then B: 1011 gives pair 5, odd, so " 5B"; 1049 gives "24B".
    int64_t pair = (value - 1000) / 2;
    std::string name;
    // A single-digit pair gets a leading space instead of a zero.
    name += pair / 10 == 0 ? ' ' : char('0' + pair / 10 % 10);
    name += char('0' + pair % 10);
    name += (value - 1000) % 2 == 0 ? 'A' : 'B';
    return name;
}

std::string FormatFrequency(uint32_t hz)
{
    char text[32];
    // %3u pads the whole MHz to three places: 7100000 gives "  7.100000", 145500000 gives
    // "145.500000".
    std::snprintf(text, sizeof text, "%3u.%06u", hz / 1000000u, hz % 1000000u);
    return text;
}

std::string FormatTextField(const uint8_t* bytes, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += bytes[i] >= 32 && bytes[i] <= 126 ? char(bytes[i]) : ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string FormatBits(uint32_t value, int firstBit, int lastBit, BitLabels labels)
{
    std::string text;
    for (int n = firstBit; n <= lastBit; ++n) {
        // Bit numbers outside 1..32 read as clear and show "_".
        bool set = n >= 1 && n <= 32 && (value >> (n - 1) & 1u) != 0;
        if (!set)
            text += '_';
        else if (labels == BitLabels::Letters)
            text += char('A' + n - 1);
        else
            text += char('0' + n % 10);
    }
    return text;
}

std::string FormatTrackName(std::string_view name)
{
    constexpr int kShown = 8;
    size_t i = 0;
    int characters = 0;
    while (i < name.size() && characters < kShown) {
        // A lead byte with nothing after it counts as one single-byte character.
        bool pair = platform::isLeadByte(uint8_t(name[i])) && i + 1 < name.size();
        i += pair ? 2 : 1;
        ++characters;
    }
    // A name of exactly eight characters ends here and gets no "...".
    if (i >= name.size())
        return std::string(name);
    return std::string(name.substr(0, i)) + "...";
}
