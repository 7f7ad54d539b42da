/*
 * Paints one grid cell and computes where its text starts, with DrawGridCell calling GridCellTextX
 * for the x of the text. The painter's state is saved before the fill, clip, pen and focus frame
 * are applied and restored afterwards, so none of them carry over to the caller's next drawing.
 */
#include "browse/grid_cell.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <algorithm>

namespace orvel::browse {

int GridCellTextX(const QRect& rect, Qt::Alignment alignment, int textWidth, int margin) {
    // The first pixel past the cell is right() + 1. For a cell at left 0 and width 100 (right 99),
    // a text 60 wide and margin 2, this gives max(2, 100 - 60 - 2) = 38. A text wider than the
    // cell is held at left + margin, so the clip cuts it on the right.
    if (alignment & Qt::AlignRight) return std::max(rect.left() + margin, rect.right() + 1 - textWidth - margin);
    // With the same numbers, 0 + max(2, 50 - 30) = 20. Integer halving drops the odd pixel.
    if (alignment & Qt::AlignHCenter) return rect.left() + std::max(margin, rect.width() / 2 - textWidth / 2);
    return rect.left() + margin;
}

void DrawGridCell(QPainter& painter, const QWidget* grid, bool showsSelection, const QColor& fontColour,
                  const GridCell& cell, int margin, std::optional<QColor> background) {
    // Without a grid, the default palette supplies the highlight colours, and no focus frame is
    // drawn further down.
    const QPalette& palette = grid ? grid->palette() : QPalette();
    QColor brush = background.value_or(cell.columnColour);
    QColor pen = fontColour;
    if (cell.selected && showsSelection) {
        brush = palette.color(QPalette::Highlight);
        pen = palette.color(QPalette::HighlightedText);
    }
    painter.save();
    painter.fillRect(cell.rect, brush);
    if (cell.text) {
        painter.setClipRect(cell.rect);
        painter.setPen(pen);
        const QFontMetrics metrics = painter.fontMetrics();
        const int x = GridCellTextX(cell.rect, cell.alignment, metrics.horizontalAdvance(*cell.text), margin);
        // The baseline is top + 2 + ascent, so the top of the text sits 2 pixels below the top of
        // the cell.
        painter.drawText(QPoint(x, cell.rect.top() + 2 + metrics.ascent()), *cell.text);
    }
    if (cell.focused && grid) {
        QStyleOptionFocusRect option;
        option.initFrom(grid);
        option.rect = cell.rect;
        // The style is given the fill actually used, including the highlight, so it can draw the
        // frame in a contrasting colour.
        option.backgroundColor = brush;
        grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, grid);
    }
    painter.restore();
}

}  // namespace orvel::browse
