/*
 * Draws each tool-bar command picture with QPainter onto a transparent 32×32 pixmap instead of
 * loading image files. MakeCommandIcon sets up antialiasing and hands the painter to Draw, whose
 * switch picks the shapes for each enum value. Several pictures share helpers: Magnifier for the
 * three find commands, Step for the four navigation arrows, and Cross for delete and cancel.
 * Coordinates are literal pixels of that 32-pixel square, so changing kSize alone would not
 * rescale most drawings.
 */
#include "app/action_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvel::app {

namespace {

// This is the edge of the square pixmap. Cross mirrors its line ends against it, while the other
// shapes use fixed coordinates.
constexpr int kSize = 32;
const QColor kBlue(40, 90, 180);
const QColor kGreen(30, 140, 60);
const QColor kRed(200, 40, 40);
const QColor kGrey(90, 90, 90);

// The lens is centred at (13,13) with radius 8, with a thick round-capped handle to the lower
// right. FindSpecial and FindParent draw their marks inside the lens around that same centre.
void Magnifier(QPainter& p) {
    p.setPen(QPen(kGrey, 3));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(kGrey, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
}

// A triangle pointing left or right, with an optional bar at its tip.
void Step(QPainter& p, bool forward, bool bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPainterPath triangle;
    if (forward) {
        triangle.moveTo(9, 7);
        triangle.lineTo(22, 16);
        triangle.lineTo(9, 25);
    } else {
        triangle.moveTo(23, 7);
        triangle.lineTo(10, 16);
        triangle.lineTo(23, 25);
    }
    triangle.closeSubpath();
    p.drawPath(triangle);
    // The bar sits at the triangle's tip: x 22 for a right-pointing triangle (tip at 22,16), and x
    // 7 to 10 for a left-pointing one whose tip is at x 10. This gives First and Last their bar.
    if (bar) p.drawRect(forward ? QRectF(22, 7, 3, 18) : QRectF(7, 7, 3, 18));
}

// The two diagonals are inset by the same margin from every side of the square. Inset 7 spans 7 to
// 25 for Delete, and inset 11 spans 11 to 21 so it fits inside Cancel's circle of radius 12.
void Cross(QPainter& p, const QColor& colour, qreal inset) {
    p.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(inset, inset), QPointF(kSize - inset, kSize - inset));
    p.drawLine(QPointF(kSize - inset, inset), QPointF(inset, kSize - inset));
}

void Draw(QPainter& p, CommandIcon icon) {
    switch (icon) {
    case CommandIcon::Exit: {
        p.setPen(QPen(kGrey, 2));
        p.setBrush(QColor(180, 130, 80));
        p.drawRect(QRectF(5, 4, 14, 24));
        p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(14, 16), QPointF(28, 16));
        p.drawPolyline(QPolygonF({QPointF(23, 11), QPointF(28, 16), QPointF(23, 21)}));
        break;
    }
    case CommandIcon::Print:
        p.setPen(QPen(kGrey, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
        break;
    case CommandIcon::Sort: {
        // Pixel size, not point size, keeps the letters inside their 14-pixel boxes whatever the
        // screen's resolution.
        QFont font = p.font();
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(2, 1, 14, 14), Qt::AlignCenter, "A");
        p.drawText(QRectF(2, 17, 14, 14), Qt::AlignCenter, "Z");
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(23, 4), QPointF(23, 27));
        p.drawPolyline(QPolygonF({QPointF(18, 21), QPointF(23, 27), QPointF(28, 21)}));
        break;
    }
    case CommandIcon::Filter: {
        QPainterPath funnel;
        funnel.moveTo(3, 5);
        funnel.lineTo(29, 5);
        funnel.lineTo(19, 17);
        funnel.lineTo(19, 28);
        funnel.lineTo(13, 24);
        funnel.lineTo(13, 17);
        funnel.closeSubpath();
        p.setPen(QPen(kGrey, 2));
        p.setBrush(QColor(240, 190, 60));
        p.drawPath(funnel);
        break;
    }
    case CommandIcon::Find: Magnifier(p); break;
    case CommandIcon::FindSpecial:
        Magnifier(p);
        p.setPen(QPen(kRed, 2.5));
        p.drawLine(QPointF(13, 8), QPointF(13, 18));
        p.drawLine(QPointF(8, 13), QPointF(18, 13));
        break;
    case CommandIcon::FindParent:
        Magnifier(p);
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13, 18), QPointF(13, 8));
        p.drawPolyline(QPolygonF({QPointF(9, 12), QPointF(13, 8), QPointF(17, 12)}));
        break;
    case CommandIcon::First: Step(p, false, true); break;
    case CommandIcon::Prior: Step(p, false, false); break;
    case CommandIcon::Next: Step(p, true, false); break;
    case CommandIcon::Last: Step(p, true, true); break;
    case CommandIcon::Add:
        p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        break;
    case CommandIcon::Edit: {
        QPainterPath pencil;
        pencil.moveTo(6, 26);
        pencil.lineTo(8, 19);
        pencil.lineTo(22, 5);
        pencil.lineTo(27, 10);
        pencil.lineTo(13, 24);
        pencil.closeSubpath();
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(QColor(240, 200, 70));
        p.drawPath(pencil);
        break;
    }
    case CommandIcon::Hide:
        p.setPen(QPen(kGrey, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 9, 26, 14));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
        break;
    case CommandIcon::Delete: Cross(p, kRed, 7); break;
    case CommandIcon::Post:
        p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(13, 25), QPointF(27, 7)}));
        break;
    case CommandIcon::Cancel:
        p.setPen(QPen(kRed, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        Cross(p, kRed, 11);
        break;
    }
}

}  // namespace

QIcon MakeCommandIcon(CommandIcon icon) {
    QPixmap pixmap(kSize, kSize);
    // The pixmap is filled transparent first because a new QPixmap's content is undefined, and the
    // areas left unpainted must show the tool bar behind.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, icon);
    // Painting ends before the pixmap is handed to QIcon, since a pixmap should not be copied or
    // used while a painter is still active on it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace orvel::app
