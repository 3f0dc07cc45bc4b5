/*
 * Turns the markup's cmcFont into a QFont: the face name is mapped to a family, the style flags
 * are copied, and the pixel size comes from one of three height rules.
 */
#include "ui/FontMap.h"

#include <QFontMetricsF>

#include <cmath>

namespace ui {

QString familyFor(const std::string& faceName)
{
    // The name is read as Latin-1 and trimmed before the case-insensitive comparisons, so padded
    // names still match.
    QString name = QString::fromLatin1(faceName.data(), qsizetype(faceName.size())).trimmed();
    if (name.isEmpty() || name.compare("Arial", Qt::CaseInsensitive) == 0 ||
        name.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 || name.compare("Tahoma", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare("Courier New", Qt::CaseInsensitive) == 0 || name.compare("Courier", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (name.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    // Any other name passes through trimmed and is left to Qt's font matching.
    return name;
}

QFont toQFont(const cmcFont& font)
{
    QFont q(familyFor(font.name));
    // The TypeWriter hint steers Qt towards a monospace substitute when the family is missing.
    if (font.pitch == cmcFont::FixedPitch)
        q.setStyleHint(QFont::TypeWriter);
    q.setBold((font.style & cmcFont::Bold) != 0);
    q.setItalic((font.style & cmcFont::Italic) != 0);
    q.setUnderline((font.style & cmcFont::Underline) != 0);
    q.setStrikeOut((font.style & cmcFont::StrikeOut) != 0);

    int pixels = 0;
    if (font.height < 0) {
        pixels = -font.height;
    } else if (font.height > 0) {
        // A cell height: scale the em so that ascent plus descent come to it.
        QFont probe = q;
        // Measured at a 100-pixel em. For example, a line height of 115 and a font.height of 23
        // give round(23 * 100 / 115) = 20 pixels.
        probe.setPixelSize(100);
        qreal cell = QFontMetricsF(probe).height();
        // A zero measured height would divide by zero, so the cell height is then used as the em.
        pixels = cell > 0 ? int(std::lround(font.height * 100.0 / cell)) : font.height;
    } else {
        pixels = int(std::lround(font.size * cmcFont::kPixelsPerInch / 72.0));
    }
    // Clamped to at least 1, because setPixelSize ignores zero or negative sizes.
    q.setPixelSize(std::max(1, pixels));
    return q;
}

} // namespace ui
