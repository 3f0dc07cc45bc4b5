#pragma once

#include "markup/cmcCanvas.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names drawn as the receiver draws them: the dot-matrix glyphs of DotGlyphs, scaled so that
// the 8 dot rows fill the row height, left to right from the cell's text margin until the
// cell's right edge. Characters past the field length show in olive. Screen and printer both
// draw through cmcCanvas, so a name prints as it shows.
namespace namepaint {
inline constexpr uint32_t kBeyondFieldColour = 0x00008080; // olive, RGB 128,128,0
} // namespace namepaint

struct NameDot {
    cmcRect rect;        // one vertical run of lit dots of one glyph column
    bool beyondField = false;
};

// The lit dots of a name laid out in area, run-length merged per glyph column.
[[nodiscard]] std::vector<NameDot> LayoutName(const uint8_t* name, size_t length, size_t fieldLength, int destination,
                                              const cmcRect& area);

void PaintName(cmcCanvas& canvas, const uint8_t* name, size_t length, size_t fieldLength, int destination,
               const cmcRect& area, uint32_t colour);

// The same name as UTF-8 text, a character for every glyph: the arrows and the wide symbols as
// pictures of their own, katakana as half-width katakana, the yen sign for code 92 on Japanese
// destinations, and a space for every code that draws as one.
[[nodiscard]] std::string NameAsUtf8(const uint8_t* name, size_t length, int destination);

// The other way round: the receiver's codes of a name written as NameAsUtf8 writes it (the
// backslash or, on Japanese destinations, the yen sign for code 92). Where the receiver cannot
// show a character (a grave accent, katakana elsewhere than on Japanese destinations, a second
// wide symbol, anything else it has no glyph for), that character instead. The text is UTF-8.
struct NameCodes {
    std::string codes;
    std::optional<std::string> unshown; // the first character that cannot be shown, as UTF-8
};
[[nodiscard]] NameCodes NameFromUtf8(std::string_view text, int destination);
