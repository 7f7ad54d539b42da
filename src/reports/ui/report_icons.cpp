#include "reports/ui/report_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>

namespace orvel::reports {

namespace {

QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A sheet with a folded corner and lines of text.
void Sheet(QPainter& painter, const QColor& paper) {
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
    painter.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    painter.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    painter.setPen(QPen(QColor(40, 90, 170), 1));
    for (double y : {6.5, 8.5, 10.5, 12.5}) painter.drawLine(QPointF(5, y), QPointF(y == 6.5 ? 9 : 12, y));
}

}  // namespace

QIcon MakeCatalogueIcon(int index) {
    QStyle* style = QApplication::style();
    switch (index) {
    case kIconProgram: {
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
            for (double y : {3.0, 6.0, 9.0, 12.0}) {
                p.drawEllipse(QPointF(1.3, y), 0.8, 0.8);
                p.drawEllipse(QPointF(15, y), 0.8, 0.8);
            }
        });
    default: return {};
    }
}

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

QIcon MakeExportIcon() {
    return Drawn([](QPainter& p) {
        Sheet(p, Qt::white);
        p.setPen(QPen(QColor(30, 140, 60), 2));
        p.drawLine(QPointF(7, 10), QPointF(14, 10));
        p.drawLine(QPointF(11.5, 7.5), QPointF(14.5, 10));
        p.drawLine(QPointF(11.5, 12.5), QPointF(14.5, 10));
    });
}

QIcon MakePageSetupIcon() {
    return Drawn([](QPainter& p) {
        Sheet(p, Qt::white);
        p.setPen(QPen(QColor(200, 60, 60), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 3, 7.5, 10));
    });
}

}  // namespace orvel::reports
