#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

// The program's colour values as Qt colours. A value is either 0x00BBGGRR or a system colour,
// 0x80000000 plus the index of a role of the desktop's scheme (5 window, 8 window text,
// 13 highlight, 15 button face, 17 grey text, ...); system colours follow the application's
// palette, so the sheets match the desktop theme.
namespace platform {

inline constexpr uint32_t kSystemColour = 0x80000000;

// The palette role that stands for a system colour index (with its group), if any.
struct PaletteRole {
    QPalette::ColorGroup group = QPalette::Active;
    QPalette::ColorRole role = QPalette::Window;
};
[[nodiscard]] std::optional<PaletteRole> paletteRoleOf(uint32_t value);

// The colour of a value under palette (the application's palette when none is given).
[[nodiscard]] QColor toQColor(uint32_t value);
[[nodiscard]] QColor toQColor(uint32_t value, const QPalette& palette);

} // namespace platform
