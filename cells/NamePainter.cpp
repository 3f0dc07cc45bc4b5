/*
 * Draws receiver name codes as dot rectangles and converts between those codes and UTF-8 text.
 * LayoutName gets the glyph columns from NameGlyphs, scales one dot so that the 8 rows fit the
 * area height, and merges each column's lit bits into vertical runs; PaintName only fills those
 * rectangles. NameAsUtf8 and NameFromUtf8 share the tables of arrows, wide symbols, the yen sign
 * and katakana, and both let only the first wide symbol of a name count.
 */
#include "cells/NamePainter.h"

#include "cells/BandIndex.h"
#include "cells/DotGlyphs.h"

#include <algorithm>

namespace {

constexpr int kDotRows = 8;

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range; for example, 0x2192 becomes E2
// 86 92.
void appendUtf8(std::string& text, uint32_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | c >> 6);
        text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += char(0xE0 | c >> 12);
        text += char(0x80 | (c >> 6 & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xF0 | c >> 18);
        text += char(0x80 | (c >> 12 & 0x3F));
        text += char(0x80 | (c >> 6 & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::vector<NameDot> LayoutName(const uint8_t* name, size_t length, size_t fieldLength, int destination,
                                const cmcRect& area)
{
    std::vector<NameDot> dots;
    // Height 34 gives a dot of (34 - 2) / 8 = 4, 32 pixels of dots and a top offset of 1; a dot is
    // never smaller than 1.
    const int32_t dot = std::max<int32_t>(1, (area.Height() - 2) / kDotRows);
    const int32_t top = area.top + std::max<int32_t>(0, (area.Height() - dot * kDotRows) / 2);
    int32_t x = area.left + 2 * dot;
    std::vector<DotGlyph> glyphs = NameGlyphs(name, length, destination);
    // Stops only between characters, so a glyph started left of the right edge is drawn whole and
    // may overrun it.
    for (size_t i = 0; i < glyphs.size() && x < area.right; ++i) {
        const DotGlyph& glyph = glyphs[i];
        for (int column = 0; column < glyph.width; ++column, x += dot) {
            uint8_t bits = glyph.columns[size_t(column)];
            // Bit 0 is the top row. Consecutive lit bits become one rectangle, so 0b00111100 gives
            // a single rectangle over rows 2..5.
            for (int row = 0; row < kDotRows;) {
                if ((bits >> row & 1u) == 0) {
                    ++row;
                    continue;
                }
                int first = row;
                while (row < kDotRows && (bits >> row & 1u) != 0)
                    ++row;
                // Characters are marked as past the field by their index in the glyph list.
                dots.push_back(NameDot{cmcRect{x, top + first * dot, x + dot, top + row * dot}, i >= fieldLength});
            }
        }
        x += dot; // one dark column between characters
    }
    return dots;
}

void PaintName(cmcCanvas& canvas, const uint8_t* name, size_t length, size_t fieldLength, int destination,
               const cmcRect& area, uint32_t colour)
{
    for (const NameDot& dot : LayoutName(name, length, fieldLength, destination, area))
        canvas.FillRect(dot.rect, dot.beyondField ? namepaint::kBeyondFieldColour : colour);
}

namespace {

constexpr uint32_t kArrows[4] = {0x2192, 0x2190, 0x2191, 0x2193};
// aircraft, ship, train, car, radio tower
constexpr uint32_t kSymbols[5] = {0x2708, 0x26F4, 0x1F686, 0x1F697, 0x1F4E1};
constexpr uint32_t kYen = 0xA5;
constexpr uint32_t kHalfWidthKatakana = 0xFF61; // code 161

} // namespace

// Code 92 is a yen sign only on Japanese destinations; elsewhere it goes through the ASCII branch
// as a backslash. Code 161 becomes U+FF61. Any code 240..244 after the first one, like every other
// code without a character, becomes a space.
std::string NameAsUtf8(const uint8_t* name, size_t length, int destination)
{
    const bool japanese = IsJapaneseDestination(destination);
    std::string text;
    bool wideSeen = false;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = name[i];
        if (c >= 28 && c <= 31)
            appendUtf8(text, kArrows[c - 28]);
        else if (c == 92 && japanese)
            appendUtf8(text, kYen);
        else if (c >= 32 && c <= 126)
            text += char(c);
        else if (c >= 161 && c <= 223 && japanese)
            appendUtf8(text, kHalfWidthKatakana + uint32_t(c - 161));
        else if (c >= 240 && c <= 244 && !wideSeen)
            appendUtf8(text, kSymbols[c - 240]), wideSeen = true;
        else
            text += ' ';
    }
    return text;
}

NameCodes NameFromUtf8(std::string_view text, int destination)
{
    const bool japanese = IsJapaneseDestination(destination);
    NameCodes name;
    bool wideSeen = false;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The length comes from the lead byte alone. Continuation bytes missing at the end of the
        // text are simply not added in.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The lead byte's payload mask: for length 2, 0xFF >> 3 = 0x1F.
        uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
        std::optional<uint8_t> code;
        if (c >= 32 && c <= 126 && c != '`')
            code = uint8_t(c);
        else if (c == kYen && japanese)
            code = 92;
        else if (c >= kHalfWidthKatakana && c <= kHalfWidthKatakana + 62 && japanese)
            code = uint8_t(161 + (c - kHalfWidthKatakana));
        for (size_t k = 0; k < 4 && !code; ++k)
            if (c == kArrows[k])
                code = uint8_t(28 + k);
        for (size_t k = 0; k < 5 && !code && !wideSeen; ++k)
            if (c == kSymbols[k]) {
                code = uint8_t(240 + k);
                wideSeen = true;
            }
        // Stops at the first character the receiver cannot show and returns the codes so far with
        // that character; "AB`C" gives codes "AB" and unshown "`".
        if (!code) {
            name.unshown = std::string(text.substr(i, length));
            return name;
        }
        name.codes += char(*code);
        i += length;
    }
    return name;
}
