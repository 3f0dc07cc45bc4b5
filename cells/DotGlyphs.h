#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The receiver's dot-matrix font. Each code 0..244 has 11 column bytes, left to right; bit 0
// of a column is the top dot of 8 rows. Ordinary characters use the first 5 columns, the wide
// symbols 240..244 all 11. The pictures the table is built from are in DotFontArt.h.
namespace dotfont {
inline constexpr int kGlyphBytes = 11;
inline constexpr int kCodeCount = 245;
inline constexpr int kNarrowWidth = 5;
inline constexpr int kWideWidth = 11;
} // namespace dotfont

using GlyphColumns = std::array<uint8_t, dotfont::kGlyphBytes>;

struct DotGlyph {
    GlyphColumns columns{};
    int width = dotfont::kNarrowWidth;
};

[[nodiscard]] const std::array<GlyphColumns, dotfont::kCodeCount>& DotGlyphTable();
[[nodiscard]] const GlyphColumns& YenGlyphColumns();

// What one code draws on a destination: the space glyph below 28 and above 244, and for
// katakana outside the Japanese destinations; the yen sign for 92 on Japanese ones.
[[nodiscard]] DotGlyph GlyphForCode(uint8_t code, int destination);

// The glyphs of a name left to right, as the receiver shows it: only the first wide symbol is
// drawn wide, any later one as a space.
[[nodiscard]] std::vector<DotGlyph> NameGlyphs(const uint8_t* name, size_t length, int destination);
