/*
 * Tests the dot-matrix glyph table and the lookups built on it. DotGlyphTable holds raw 11-column
 * entries, GlyphForCode picks a glyph and width for a code and destination, and NameGlyphs draws a
 * whole name. Glyphs are compared either as text pictures or as raw columns, where each column is
 * a byte whose bits are the eight rows.
 */
#include "cells/DotGlyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kEurope = 1;
constexpr int kJapan = 0;

// The glyph as 8 text rows, top row first: bit r of each column is row r.
std::vector<std::string> picture(const DotGlyph& glyph)
{
    // All dots start off, and only set bits become '#'. For 'A', column 0 is 0xF8, which is bits 3
    // to 7, so rows 3 to 7 of the first column are '#'.
    std::vector<std::string> rows(8, std::string(size_t(glyph.width), '.'));
    for (int c = 0; c < glyph.width; ++c)
        for (int r = 0; r < 8; ++r)
            if (glyph.columns[size_t(c)] >> r & 1)
                rows[size_t(r)][size_t(c)] = '#';
    return rows;
}

bool blank(const GlyphColumns& columns)
{
    for (uint8_t c : columns)
        if (c != 0)
            return false;
    return true;
}

TEST(DotGlyphs, LetterAIsTheReceiversOwn)
{
    const GlyphColumns& a = DotGlyphTable()['A'];
    // Five drawn columns, with the remaining six of the 11 entries zero.
    EXPECT_EQ(a, (GlyphColumns{0xF8, 0x24, 0x22, 0x24, 0xF8, 0, 0, 0, 0, 0, 0}));
}

TEST(DotGlyphs, PicturesComeOutTopRowFirst)
{
    struct Case {
        uint8_t code;
        int destination;
        std::vector<std::string> rows;
    };
    // The same code can draw differently by destination: backslash has one glyph for Europe and
    // another for Japan, and 0xB1 is drawn only for Japan. Code 240 is 11 columns wide.
    const Case cases[] = {
        {'A', kEurope, {".....", "..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}},
        {'g', kEurope, {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", ".###."}},
        {'\\', kEurope, {".....", ".....", "#....", ".#...", "..#..", "...#.", "....#", "....."}},
        {'\\', kJapan, {".....", "#...#", ".#.#.", "#####", "..#..", "#####", "..#..", "..#.."}},
        {0xB1, kJapan, {".....", "#####", "....#", "..#.#", "..##.", "..#..", "..#..", ".#..."}}, // a
        {0xB1, kEurope, {".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
        {28, kEurope, {".....", ".....", "..#..", "...#.", "#####", "...#.", "..#..", "....."}},
        {240, kEurope,
         {".....#.....", ".....##....", "#....###...", "##########.", "#....###...", ".....##....",
          ".....#.....", "..........."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture(GlyphForCode(c.code, c.destination)), c.rows)
            << "code " << int(c.code) << " destination " << c.destination;
}

TEST(DotGlyphs, EveryCharacterANameMayHoldHasItsOwnGlyph)
{
    const auto& table = DotGlyphTable();
    std::set<GlyphColumns> seen;
    for (int code = 28; code <= 126; ++code) {
        const GlyphColumns& g = table[size_t(code)];
        // Among codes 28 to 126 only the space is blank, and each code leaves columns 5 to 10
        // empty, so these glyphs fit in five columns.
        EXPECT_EQ(blank(g), code == ' ') << code;
        for (int c = 5; c < 11; ++c)
            EXPECT_EQ(g[size_t(c)], 0) << code;
        // std::set insert reports false for a duplicate, which catches two codes sharing one
        // picture.
        EXPECT_TRUE(seen.insert(g).second) << "code " << code << " looks like another";
    }
    seen.clear();
    for (int code = 161; code <= 223; ++code) {
        EXPECT_FALSE(blank(table[size_t(code)])) << code;
        EXPECT_TRUE(seen.insert(table[size_t(code)]).second) << "code " << code << " looks like another";
    }
    for (int code = 240; code <= 244; ++code) {
        // A set edge column shows that the glyph really spreads over all 11 columns.
        EXPECT_NE(table[size_t(code)][10] | table[size_t(code)][0], 0) << code << " should fill 11 columns";
        EXPECT_EQ(GlyphForCode(uint8_t(code), kEurope).width, 11);
    }
    for (int code : {0, 27, 127, 160, 224, 239})
        EXPECT_TRUE(blank(table[size_t(code)])) << code;
}

TEST(DotGlyphs, NamesDrawOneWideSymbolAndSpacesForTheRest)
{
    // The first 241 is kept as the name's wide symbol. The second 241, code 20, 250 and the
    // closing 242 become spaces. 0xB6 is kept only for Japan, and 92 becomes the yen glyph there.
    const uint8_t name[] = {241, 'A', 241, 20, 250, 0xB6, 92, 242};
    const DotGlyph space = GlyphForCode(' ', kJapan);
    // Only the kept wide symbol is 11 wide; the spaces that replace dropped codes take the normal
    // width of 5.
    const std::vector<int> widths = {11, 5, 5, 5, 5, 5, 5, 5};

    for (int destination : {kEurope, kJapan}) {
        std::vector<DotGlyph> glyphs = NameGlyphs(name, sizeof name, destination);
        ASSERT_EQ(glyphs.size(), 8u);
        for (size_t i = 0; i < glyphs.size(); ++i)
            EXPECT_EQ(glyphs[i].width, widths[i]) << i;
        EXPECT_EQ(glyphs[0].columns, DotGlyphTable()[241]);
        EXPECT_EQ(glyphs[1].columns, DotGlyphTable()['A']);
        for (size_t i : {2u, 3u, 4u, 7u})
            EXPECT_EQ(glyphs[i].columns, space.columns) << i;
        EXPECT_EQ(glyphs[5].columns, destination == kJapan ? DotGlyphTable()[0xB6] : space.columns);
        EXPECT_EQ(glyphs[6].columns, destination == kJapan ? YenGlyphColumns() : DotGlyphTable()['\\']);
    }
}

} // namespace
