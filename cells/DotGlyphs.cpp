/*
 * Builds the dot-matrix font table at compile time from the pictures of DotFontArt.h, and answers
 * which glyph a code or a name draws on a destination. paint checks each picture block and sets a
 * column bit for every '#'. buildTable runs paint over the narrow and then the wide pictures into
 * one table. The yen glyph is built in a table of its own.
 */
#include "cells/DotGlyphs.h"

#include "cells/BandIndex.h"
#include "cells/DotFontArt.h"

#include <stdexcept>

namespace {

using Table = std::array<GlyphColumns, dotfont::kCodeCount>;

// A string length that can be used in constant evaluation.
constexpr int length(const char* text)
{
    int n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

// Turns one picture block into column bytes. Evaluated while compiling: a malformed picture
// throws, which the compiler reports as an error.
constexpr void paint(const ArtBlock& block, Table& table, std::array<bool, dotfont::kCodeCount>& drawn)
{
    if (block.topRow + block.height > 8 || block.width > dotfont::kGlyphBytes)
        throw std::logic_error("glyph picture too large");
    // A row holds count glyphs of width columns, one space apart: three glyphs 5 wide need 17
    // characters.
    for (int r = 0; r < block.height; ++r)
        if (length(block.rows[r]) != block.count * (block.width + 1) - 1)
            throw std::logic_error("glyph picture row of the wrong length");
    for (int g = 0; g < block.count; ++g) {
        int code = block.firstCode + g;
        if (code < 0 || code >= dotfont::kCodeCount || drawn[size_t(code)])
            throw std::logic_error("glyph code outside the table or drawn twice");
        drawn[size_t(code)] = true;
        GlyphColumns& columns = table[size_t(code)];
        for (int r = 0; r < block.height; ++r) {
            const char* row = block.rows[r] + g * (block.width + 1);
            for (int c = 0; c < block.width; ++c) {
                // Row r of the block sets bit topRow + r: with topRow 1, row 2 sets 0x08 in that
                // column.
                if (row[c] == '#')
                    columns[size_t(c)] |= uint8_t(1u << (block.topRow + r));
                else if (row[c] != '.')
                    throw std::logic_error("glyph picture holds a stray character");
            }
            if (g + 1 < block.count && row[block.width] != ' ')
                throw std::logic_error("glyphs in a picture must be one space apart");
        }
    }
}

constexpr Table buildTable()
{
    Table table{};
    std::array<bool, dotfont::kCodeCount> drawn{};
    for (const ArtBlock& block : kNarrowArt)
        paint(block, table, drawn);
    for (const ArtBlock& block : kWideArt)
        paint(block, table, drawn);
    return table;
}

// Painted into a separate table, so the yen picture at code 92 does not count as drawing that code
// twice in the main table.
constexpr GlyphColumns buildYen()
{
    Table table{};
    std::array<bool, dotfont::kCodeCount> drawn{};
    paint(kYenArt, table, drawn);
    return table[92];
}

constexpr Table kTable = buildTable();
constexpr GlyphColumns kYen = buildYen();

bool isKatakana(uint8_t code) { return code >= 161 && code <= 223; }
bool isWideSymbol(uint8_t code) { return code >= 240 && code <= 244; }

} // namespace

const std::array<GlyphColumns, dotfont::kCodeCount>& DotGlyphTable()
{
    return kTable;
}

const GlyphColumns& YenGlyphColumns()
{
    return kYen;
}

DotGlyph GlyphForCode(uint8_t code, int destination)
{
    DotGlyph glyph;
    const bool japanese = IsJapaneseDestination(destination);
    // Codes 245 to 255, codes below 28 and katakana 161 to 223 outside Japanese destinations all
    // draw the space glyph; the width test below sees the replaced code.
    if (code < 28 || code >= dotfont::kCodeCount || (isKatakana(code) && !japanese))
        code = ' ';
    glyph.columns = code == '\\' && japanese ? kYen : kTable[code];
    if (isWideSymbol(code))
        glyph.width = dotfont::kWideWidth;
    return glyph;
}

std::vector<DotGlyph> NameGlyphs(const uint8_t* name, size_t length, int destination)
{
    std::vector<DotGlyph> glyphs;
    glyphs.reserve(length);
    bool wideSeen = false;
    for (size_t i = 0; i < length; ++i) {
        uint8_t code = name[i];
        if (isWideSymbol(code)) {
            // Only the first wide symbol of a name keeps its glyph; a later one becomes a space
            // and is drawn narrow.
            if (wideSeen)
                code = ' ';
            wideSeen = true;
        }
        glyphs.push_back(GlyphForCode(code, destination));
    }
    return glyphs;
}
