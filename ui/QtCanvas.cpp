/*
 * Carries out cmcCanvas calls on a QPainter, converting each cmcRect to a QRect and each markup
 * colour to a QColor through the palette. Every drawing call returns early when no painter is set,
 * so the same object can be used only to measure text. SetFont caches the last converted QFont,
 * and TextExtent and TextOut use that cached font. SetFont also resets the text colour to the
 * font's own colour, so SetTextColour takes effect only when it comes after SetFont.
 */
#include "ui/QtCanvas.h"

#include "platform/Colors.h"
#include "platform/TextCodec.h"
#include "ui/FontMap.h"
#include "ui/QtImageList.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

namespace {
// Tabs stay in the cell texts; on screen they are one blank.
QString shown(std::string_view text) { return platform::toQString(text).replace(QLatin1Char('\t'), QLatin1Char(' ')); }
} // namespace

QtCanvas::QtCanvas(QPainter* painter, QPaintDevice* device, QPalette palette)
    : painter_(painter), device_(device), palette_(std::move(palette))
{
}

void QtCanvas::SetClip(const cmcRect& rect)
{
    // Replaces any earlier clip rather than intersecting with it.
    if (painter_)
        painter_->setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void QtCanvas::FillRect(const cmcRect& rect, uint32_t colour)
{
    if (painter_)
        painter_->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                           platform::toQColor(colour, palette_));
}

void QtCanvas::SetFont(const cmcFont& font)
{
    // toQFont builds the font afresh, including a metrics probe for positive heights, so it runs
    // only when the cmcFont differs from the last one.
    if (!hasFont_ || !(font == lastFont_)) {
        font_ = ui::toQFont(font);
        lastFont_ = font;
        hasFont_ = true;
    }
    // Set on every call, even when the font is cached, so each SetFont restores that font's
    // colour.
    textColour_ = font.color;
    if (painter_)
        painter_->setFont(font_);
}

void QtCanvas::SetTextColour(uint32_t colour) { textColour_ = colour; }

cmcSize QtCanvas::TextExtent(std::string_view text)
{
    // Metrics taken on the given device match its resolution, a printer's for example; without a
    // device, the default screen metrics apply.
    QFontMetrics metrics = device_ ? QFontMetrics(font_, device_) : QFontMetrics(font_);
    // The width is measured on the shown text, with tabs as blanks, so it matches what TextOut
    // draws.
    return cmcSize{metrics.horizontalAdvance(shown(text)), metrics.height()};
}

void QtCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    if (!painter_)
        return;
    QFontMetrics metrics(font_, painter_->device());
    painter_->setPen(platform::toQColor(textColour_, palette_));
    // The caller's y is the top of the text, while drawText takes a baseline, so the ascent is
    // added.
    painter_->drawText(x, y + metrics.ascent(), shown(text));
}

void QtCanvas::DrawImage(const cmcImageList& list, int32_t index, int32_t x, int32_t y)
{
    // Images from any other cmcImageList are skipped; an out-of-range index yields an empty
    // pixmap.
    if (auto* images = dynamic_cast<const QtImageList*>(&list); images && painter_)
        painter_->drawPixmap(x, y, images->Picture(index));
}

void QtCanvas::Polygon(const int32_t* points, int32_t count, uint32_t pen, uint32_t fill)
{
    if (!painter_ || count < 2)
        return;
    QPolygon polygon;
    // points holds count x,y pairs, so it must have 2 * count values.
    for (int32_t i = 0; i < count; ++i)
        polygon << QPoint(points[2 * i], points[2 * i + 1]);
    // save and restore keep the pen and brush used by other calls unchanged.
    painter_->save();
    painter_->setPen(platform::toQColor(pen, palette_));
    painter_->setBrush(platform::toQColor(fill, palette_));
    painter_->drawPolygon(polygon);
    painter_->restore();
}

int32_t QtCanvas::PixelsPerInchY() const
{
    if (painter_ && painter_->device())
        return painter_->device()->logicalDpiY();
    // The painter's device takes precedence while painting; 96 is the fallback when there is
    // neither a painter device nor a device.
    return device_ ? device_->logicalDpiY() : 96;
}
