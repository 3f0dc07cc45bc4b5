#include "platform/Colors.h"

#include <QGuiApplication>

#include <array>

namespace platform {

namespace {

struct SystemEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index 0 (scroll bar) to 20 (button highlight); the desktop's own names in comments.
constexpr std::array<SystemEntry, 21> kSystem{{
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 background (desktop)
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Mid},              // 12 application work space
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
}};

} // namespace

std::optional<PaletteRole> paletteRoleOf(uint32_t value)
{
    if ((value & kSystemColour) == 0)
        return std::nullopt;
    uint32_t index = value & 0xFF;
    if (index >= kSystem.size())
        return std::nullopt;
    return PaletteRole{kSystem[index].group, kSystem[index].role};
}

QColor toQColor(uint32_t value, const QPalette& palette)
{
    if (std::optional<PaletteRole> role = paletteRoleOf(value))
        return palette.color(role->group, role->role);
    if (value & kSystemColour)
        return QColor(Qt::black); // an index beyond the scheme
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor toQColor(uint32_t value) { return toQColor(value, QGuiApplication::palette()); }

} // namespace platform
