#pragma once

#include "markup/cmcFont.h"

#include <QFont>
#include <QString>

// The markup's fonts as Qt fonts. Face names of the system the definitions were written for
// map to their metric twins (Arial to Liberation Sans, Courier New to Liberation Mono, Times
// New Roman to Liberation Serif; no name to Liberation Sans), so sizes come out as designed.
// A negative height is the character (em) height in pixels, a positive one the cell height
// (ascent plus descent), and a zero height falls back to the size in points at 96 pixels/inch.
namespace ui {

[[nodiscard]] QString familyFor(const std::string& faceName);
[[nodiscard]] QFont toQFont(const cmcFont& font);

} // namespace ui
