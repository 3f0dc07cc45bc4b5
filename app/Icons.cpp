/*
 * Draws every icon by hand with QPainter. icon paints onto a transparent 16 x 16 pixmap through
 * draw, which picks the shapes for an Id from small helpers that share one outline pen and
 * palette. treeList and toolbarList build the icons in fixed orders, and setupPicture paints the
 * 77 x 43 picture on its own opaque background. Coordinates ending in .5 put one-pixel outlines on
 * pixel centres, so antialiasing keeps them sharp.
 */
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace icons {

namespace {
// Mid-tone colours with dark outlines read on light and dark backgrounds alike.
const QColor kOutline(40, 40, 48);
const QColor kPaper(250, 250, 245);
const QColor kBlue(52, 110, 200);
const QColor kGreen(46, 150, 70);
const QColor kRed(210, 50, 45);
const QColor kAmber(235, 170, 30);
const QColor kGrey(130, 135, 145);

// The one-pixel dark outline used by most shapes.
QPen outline() { return QPen(kOutline, 1.0); }

// A sheet of paper with its top-right corner folded. The fold triangle takes the given colour,
// which is paper by default.
void page(QPainter& p, QColor fold = kPaper)
{
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10.5, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawPath(path);
    p.setBrush(fold);
    p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(10.5, 4.5), QPointF(13.5, 4.5)}));
}

// A receiver body within box: a grey casing, a green display inset 1.5 across the top 35% of its
// height, and an antenna rising 3.5 above the top edge, 2 in from the left.
void receiver(QPainter& p, QRectF box)
{
    p.setPen(outline());
    p.setBrush(kGrey);
    p.drawRoundedRect(box, 1.5, 1.5);
    p.setBrush(QColor(170, 220, 170));
    p.drawRect(QRectF(box.left() + 1.5, box.top() + 1.5, box.width() - 3, box.height() * 0.35));
    p.drawLine(QPointF(box.left() + 2, box.top()), QPointF(box.left() + 2, box.top() - 3.5));
}

// Draws a shaft and a filled head at to. from and to must differ, since the direction is divided
// by their distance. u is the unit direction and n its normal; the tip lies 1.5 past to, and the
// base corners lie 3 back and 3 to each side. For example, from (9.5, 8) to (14.5, 8) gives u (1,
// 0), n (0, 1), the tip at (16, 8) and the corners at (11.5, 11) and (11.5, 5).
void arrow(QPainter& p, QPointF from, QPointF to, QColor colour)
{
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    QPointF d = to - from;
    double len = std::hypot(d.x(), d.y());
    QPointF u = d / len;
    QPointF n(-u.y(), u.x());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to + u * 1.5, to - u * 3.0 + n * 3.0, to - u * 3.0 - n * 3.0}));
}

// A blue connector body with two pins to the right, and the number in white 7-pixel bold text
// centred on the body.
void plug(QPainter& p, int number)
{
    p.setPen(outline());
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 4.5, 9, 7), 1.5, 1.5);
    p.drawLine(QPointF(10.5, 6.5), QPointF(14.5, 6.5));
    p.drawLine(QPointF(10.5, 9.5), QPointF(14.5, 9.5));
    QFont f;
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 4.5, 9, 7), Qt::AlignCenter, QString::number(number));
}

// An error gives a red circle with a white cross; otherwise the mark is an amber triangle with an
// exclamation stroke and dot.
void mark(QPainter& p, bool error)
{
    p.setPen(outline());
    if (error) {
        p.setBrush(kRed);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else {
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 14), QPointF(1.5, 14)}));
        p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.3));
    }
}

// A cassette: a grey case with two paper-coloured reels.
void tape(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(3.5, 6.5, 4, 4));
    p.drawEllipse(QRectF(8.5, 6.5, 4, 4));
}

// Each Id has its own case; an Id without one would leave the pixmap transparent.
void draw(QPainter& p, Id id)
{
    switch (id) {
    case Id::BarCom1: plug(p, 1); break;
    case Id::BarCom2: plug(p, 2); break;
    case Id::BarCom3: plug(p, 3); break;
    case Id::BarCom4: plug(p, 4); break;
    case Id::BarFileOpen:
        p.setPen(outline());
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(13.5, 5),
                                 QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        // The lighter front flap is drawn over the back and reaches x 15.5, past the back, which
        // makes the folder look open.
        p.setBrush(QColor(250, 205, 90));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    case Id::TreeRig: receiver(p, QRectF(3.5, 4.5, 9, 11)); break;
    case Id::TreeFolder:
        p.setPen(outline());
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                                 QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    case Id::TreeNote1:
        page(p);
        p.setPen(QPen(kBlue, 1.0));
        for (double y : {6.5, 8.5, 10.5, 12.5})
            p.drawLine(QPointF(5, y), QPointF(12, y));
        break;
    case Id::TreeNote2:
        // Differs from the first note only in its green lines and tinted fold.
        page(p, QColor(200, 230, 200));
        p.setPen(QPen(kGreen, 1.0));
        for (double y : {6.5, 8.5, 10.5, 12.5})
            p.drawLine(QPointF(5, y), QPointF(12, y));
        break;
    case Id::TreeWarnError: mark(p, true); break;
    case Id::TreeWarnWarning: mark(p, false); break;
    case Id::BarFileNew:
        page(p);
        p.setPen(QPen(kAmber, 1.6));
        p.drawLine(QPointF(8.5, 7), QPointF(8.5, 12));
        p.drawLine(QPointF(6, 9.5), QPointF(11, 9.5));
        break;
    case Id::BarFileSave:
        p.setPen(outline());
        p.setBrush(kBlue);
        // A floppy shape: a blue body, a paper shutter at the top and a grey label at the bottom.
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kGrey);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case Id::BarCloneInfo:
        // The information badge overlaps the receiver's top-right corner.
        receiver(p, QRectF(1.5, 5.5, 7, 10));
        p.setPen(outline());
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(8.5, 1.5, 7, 7));
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(12, 4.5), QPointF(12, 7));
        p.drawPoint(QPointF(12, 3));
        break;
    case Id::BarCloneRead:
        receiver(p, QRectF(1.5, 5.5, 7, 10));
        // Reading: a green arrow points away from the receiver on the left.
        arrow(p, QPointF(9.5, 8), QPointF(14.5, 8), kGreen);
        break;
    case Id::BarCloneWrite:
        // Writing mirrors reading: a red arrow points into the receiver on the right.
        receiver(p, QRectF(7.5, 5.5, 7, 10));
        arrow(p, QPointF(1.5, 8), QPointF(6.5, 8), kRed);
        break;
    case Id::BarPen:
        p.setPen(outline());
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11.5, 2.5), QPointF(13.5, 4.5),
                                 QPointF(6, 12)}));
        break;
    case Id::BarFill:
        p.setPen(outline());
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(2.5, 7.5), QPointF(7.5, 2.5), QPointF(12.5, 7.5), QPointF(7.5, 12.5)}));
        p.setBrush(kBlue.lighter(140));
        p.drawEllipse(QRectF(11.5, 10.5, 3, 4));
        break;
    case Id::BarSlider:
        p.setPen(QPen(kGrey, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.setPen(outline());
        p.setBrush(kBlue);
        p.drawRect(QRectF(6.5, 4.5, 3, 7));
        break;
    // The record icons put a green arrow down onto the tape from the top for reading and a red
    // arrow up from the bottom for writing.
    case Id::BarRecRead:
        tape(p);
        arrow(p, QPointF(8, 0.5), QPointF(8, 4.5), kGreen);
        break;
    case Id::BarRecWrite:
        tape(p);
        arrow(p, QPointF(8, 15.5), QPointF(8, 12.5), kRed);
        break;
    }
}
} // namespace

QIcon icon(Id id)
{
    QPixmap pixmap(16, 16);
    // Filled with transparency so that only the drawn shapes show; a new QPixmap's contents are
    // undefined.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, id);
    // The painter is ended before the pixmap is handed to QIcon, so all drawing is finished first.
    p.end();
    return QIcon(pixmap);
}

// Six icons at positions 0 to 5; tree items refer to them by index, with the warning at 4 and the
// error at 5.
QList<QIcon> treeList()
{
    // The warning icon comes before the error icon.
    return {icon(Id::TreeRig), icon(Id::TreeFolder), icon(Id::TreeNote1), icon(Id::TreeNote2),
            icon(Id::TreeWarnWarning), icon(Id::TreeWarnError)};
}

// Fifteen icons in toolbar order, not enum order: index 0 is the new-file icon, 3 to 6 are the
// four COM plugs, and 7 and 8 are clone read and clone write.
QList<QIcon> toolbarList()
{
    return {icon(Id::BarFileNew), icon(Id::BarFileOpen),  icon(Id::BarFileSave), icon(Id::BarCom1),
            icon(Id::BarCom2),    icon(Id::BarCom3),      icon(Id::BarCom4),     icon(Id::BarCloneRead),
            icon(Id::BarCloneWrite), icon(Id::BarCloneInfo), icon(Id::BarPen),   icon(Id::BarFill),
            icon(Id::BarSlider),  icon(Id::BarRecRead),   icon(Id::BarRecWrite)};
}

QPixmap setupPicture()
{
    QPixmap pixmap(77, 43);
    // An opaque light background, unlike the transparent icons.
    pixmap.fill(QColor(236, 240, 246));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The computer: a screen on a stand.
    p.setPen(outline());
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(3.5, 5.5, 30, 22), 2, 2);
    p.setBrush(QColor(90, 150, 225));
    p.drawRect(QRectF(6.5, 8.5, 24, 16));
    p.setBrush(kGrey);
    p.drawRect(QRectF(15.5, 27.5, 6, 5));
    p.drawRoundedRect(QRectF(9.5, 32.5, 18, 3), 1, 1);
    // The receiver, upright, with its antenna.
    QRectF body(58.5, 12.5, 13, 27);
    p.setBrush(QColor(70, 75, 85));
    p.drawRoundedRect(body, 2.5, 2.5);
    p.setBrush(QColor(170, 220, 170));
    p.drawRect(QRectF(body.left() + 2, body.top() + 3, body.width() - 4, 7));
    p.setPen(QPen(kOutline, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(body.left() + 3.5, body.top()), QPointF(body.left() + 3.5, 2.5));
    // A 3 x 3 grid of 2-pixel keys below the display, 3 pixels apart across and 4 pixels apart
    // down.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 200, 205));
            p.drawRect(QRectF(body.left() + 2.5 + col * 3, body.top() + 13 + row * 4, 2, 2));
        }
    // The cable between them.
    QPainterPath cable;
    // The curve starts at the screen's right edge and ends on the receiver's left edge. NoBrush
    // keeps the open path from being filled.
    cable.moveTo(33.5, 20);
    cable.cubicTo(44, 20, 44, 36, 58.5, 33);
    p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    return pixmap;
}

} // namespace icons
