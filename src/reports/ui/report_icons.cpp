/*
 * Builds the program's report icons: catalogue entries, the print, export and page-setup commands,
 * and the designer's tools. Most are drawn in code on a 16 by 16 grid and turned into a two-size
 * icon by Drawn. Sheet, Bars and TextLines are shared shapes that several icons reuse. Folder and
 * program icons come from the current style or the application's window icon instead.
 */
#include "reports/ui/report_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>

namespace orvel::reports {

namespace {

// Paints the same drawing at 16 and 32 pixels, so Qt can pick the size nearest to the one
// requested; the draw function always works in 16-unit coordinates.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling before drawing keeps every shape in the 16 grid: at 32 pixels the factor is 2,
        // so a point at (8, 8) lands on pixel (16, 16).
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // Ends the painting before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A sheet with a folded corner and lines of text.
void Sheet(QPainter& painter, const QColor& paper) {
    // Half-unit coordinates with a 1-wide pen put the edges on pixel centres at 16 pixels. The cut
    // from (10.5, 1.5) to (13.5, 4.5) is the folded corner.
    QPainterPath outline;
    outline.moveTo(3, 1.5);
    outline.lineTo(10.5, 1.5);
    outline.lineTo(13.5, 4.5);
    outline.lineTo(13.5, 14.5);
    outline.lineTo(3, 14.5);
    outline.closeSubpath();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(paper);
    painter.drawPath(outline);
    // These two lines draw the crease of the fold.
    painter.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    painter.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    painter.setPen(QPen(QColor(40, 90, 170), 1));
    // The first line stops at x 9 instead of 12, so it is shorter than the three below it.
    for (double y : {6.5, 8.5, 10.5, 12.5}) painter.drawLine(QPointF(5, y), QPointF(y == 6.5 ? 9 : 12, y));
}

}  // namespace

// index is one of the kIcon values; any other value gives a null icon.
QIcon MakeCatalogueIcon(int index) {
    QStyle* style = QApplication::style();
    switch (index) {
    case kIconProgram: {
        // When the application has no window icon, the style's computer icon stands in.
        const QIcon program = QApplication::windowIcon();
        return program.isNull() ? style->standardIcon(QStyle::SP_ComputerIcon) : program;
    }
    case kIconFolderClosed: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case kIconFolderOpen: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case kIconReport: return Drawn([](QPainter& p) { Sheet(p, Qt::white); });
    case kIconDotMatrixReport:
        // Continuous paper: the tractor-feed holes along both edges.
        return Drawn([](QPainter& p) {
            Sheet(p, QColor(235, 250, 235));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 90, 90));
            // At x 1.3 and 15 the holes sit outside the sheet, whose edges are at 3 and 13.5.
            for (double y : {3.0, 6.0, 9.0, 12.0}) {
                p.drawEllipse(QPointF(1.3, y), 0.8, 0.8);
                p.drawEllipse(QPointF(15, y), 0.8, 0.8);
            }
        });
    default: return {};
    }
}

// Paper feeding in at the top, the printer body, and the output sheet drawn last so it covers the
// body's lower edge; the green point is drawn over the body.
QIcon MakePrintIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(QColor(40, 170, 60));
        p.drawPoint(QPointF(12.5, 8.5));
    });
}

// The arrow starts inside the sheet and runs past its right edge at 13.5.
QIcon MakeExportIcon() {
    return Drawn([](QPainter& p) {
        Sheet(p, Qt::white);
        p.setPen(QPen(QColor(30, 140, 60), 2));
        p.drawLine(QPointF(7, 10), QPointF(14, 10));
        p.drawLine(QPointF(11.5, 7.5), QPointF(14.5, 10));
        p.drawLine(QPointF(11.5, 12.5), QPointF(14.5, 10));
    });
}

// The dashed rectangle sits inside the sheet to suggest the page margins.
QIcon MakePageSetupIcon() {
    return Drawn([](QPainter& p) {
        Sheet(p, Qt::white);
        p.setPen(QPen(QColor(200, 60, 60), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 3, 7.5, 10));
    });
}

namespace {

// Bars for the alignment tools: each (left, top, width, height) in a 16 grid,
// with the guide they align to.
QIcon Bars(std::initializer_list<QRectF> bars, QLineF guide) {
    // The red guide is the edge or centre the bars line up with.
    return Drawn([=](QPainter& p) {
        p.setPen(QPen(QColor(200, 60, 60), 1));
        p.drawLine(guide);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(120, 160, 210));
        for (const QRectF& bar : bars) p.drawRect(bar);
    });
}

// Lines of text laid left, centred or right.
QIcon TextLines(int alignment) {
    return Drawn([=](QPainter& p) {
        p.setPen(QPen(QColor(50, 50, 50), 1.4));
        const double widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const double w = widths[i];
            // Any alignment other than left or right is centred. For the width-8 line: left gives
            // x 2, right gives 14 - 8 = 6, and centred gives 8 - 4 = 4.
            const double x = alignment == Qt::AlignLeft ? 2 : alignment == Qt::AlignRight ? 14 - w : 8 - w / 2;
            // The four lines fall at y 3.5, 6.5, 9.5 and 12.5.
            p.drawLine(QPointF(x, 3.5 + i * 3), QPointF(x + w, 3.5 + i * 3));
        }
    });
}

}  // namespace

// Gives one icon per DesignerIcon value, drawn in the 16 grid.
QIcon MakeDesignerIcon(DesignerIcon icon) {
    switch (icon) {
    case DesignerIcon::Text:
        return Drawn([](QPainter& p) {
            QFont font(QStringLiteral("Serif"));
            // The pixel size is in grid units and is scaled with everything else, so the letter is
            // 28 pixels tall at the 32-pixel size.
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(40, 40, 40));
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
        });
    case DesignerIcon::Line:
        return Drawn([](QPainter& p) {
            p.setPen(QPen(QColor(40, 40, 40), 1.6));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        });
    case DesignerIcon::Rectangle:
        return Drawn([](QPainter& p) {
            p.setPen(QPen(QColor(40, 40, 40), 1.2));
            p.setBrush(QColor(230, 236, 245));
            p.drawRect(QRectF(2, 3.5, 12, 9));
        });
    case DesignerIcon::Picture:
        return Drawn([](QPainter& p) {
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(QColor(200, 225, 250));
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.setBrush(QColor(80, 150, 80));
            QPainterPath hills;
            hills.moveTo(2, 13);
            hills.lineTo(6, 7);
            hills.lineTo(9, 11);
            hills.lineTo(11, 9);
            hills.lineTo(14, 13);
            hills.closeSubpath();
            p.drawPath(hills);
            p.setBrush(QColor(240, 200, 40));
            p.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
        });
    case DesignerIcon::Band:
        return Drawn([](QPainter& p) {
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.setBrush(QColor(246, 231, 200));
            p.drawRect(QRectF(1.5, 2.5, 13, 3));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 5.5, 13, 8));
        });
    case DesignerIcon::Script:
        return Drawn([](QPainter& p) {
            Sheet(p, Qt::white);
            p.setPen(QPen(QColor(170, 60, 60), 1.2));
            p.drawText(QRectF(3, 5, 11, 10), Qt::AlignCenter, QStringLiteral("{}"));
        });
    // In each alignment icon, both bars share the guided edge: here both start at x 3, beside the
    // guide at x 2.
    case DesignerIcon::AlignLefts: return Bars({QRectF(3, 3, 10, 3), QRectF(3, 9, 6, 3)}, QLineF(2, 1, 2, 15));
    case DesignerIcon::AlignRights: return Bars({QRectF(3, 3, 10, 3), QRectF(7, 9, 6, 3)}, QLineF(14, 1, 14, 15));
    case DesignerIcon::AlignTops: return Bars({QRectF(3, 3, 3, 10), QRectF(9, 3, 3, 6)}, QLineF(1, 2, 15, 2));
    case DesignerIcon::AlignBottoms: return Bars({QRectF(3, 3, 3, 10), QRectF(9, 7, 3, 6)}, QLineF(1, 14, 15, 14));
    case DesignerIcon::AlignHorizontalCentres: return Bars({QRectF(3, 3, 10, 3), QRectF(5, 9, 6, 3)}, QLineF(8, 1, 8, 15));
    case DesignerIcon::AlignVerticalCentres: return Bars({QRectF(3, 3, 3, 10), QRectF(9, 5, 3, 6)}, QLineF(1, 8, 15, 8));
    // Both bars are 10 wide, and the guide beneath them spans the same 3 to 13 as the bars.
    case DesignerIcon::SameWidth: return Bars({QRectF(3, 3, 10, 3), QRectF(3, 9, 10, 3)}, QLineF(3, 15, 13, 15));
    case DesignerIcon::SameHeight: return Bars({QRectF(3, 3, 3, 10), QRectF(9, 3, 3, 10)}, QLineF(15, 3, 15, 13));
    case DesignerIcon::TextLeft: return TextLines(Qt::AlignLeft);
    case DesignerIcon::TextCenter: return TextLines(Qt::AlignHCenter);
    case DesignerIcon::TextRight: return TextLines(Qt::AlignRight);
    case DesignerIcon::FontColour:
        return Drawn([](QPainter& p) {
            QFont font(QStringLiteral("Sans"));
            font.setPixelSize(12);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(40, 40, 40));
            // The text box ends at y 12, so the letter stays clear of the colour strip below it.
            p.drawText(QRectF(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
            p.fillRect(QRectF(2, 12.5, 12, 3), QColor(200, 30, 30));
        });
    }
    // Reached only for a value outside the enumerators in the switch, which gives a null icon.
    return {};
}

}  // namespace orvel::reports
