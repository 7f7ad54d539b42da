#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>
#include <optional>

class QPainter;
class QWidget;

namespace orvel::browse {

// One cell as the grids of the program paint it.
struct GridCell {
    QRect rect;
    // The field's display text; a column without a field writes nothing.
    std::optional<QString> text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool selected = false;
    bool focused = false;
    // The column's own colour, the background when none is given.
    QColor columnColour = Qt::white;
};

// The shared cell painting of the grids: a selected cell of a grid that has
// the focus or always shows its selection keeps the highlight colours;
// otherwise the cell is filled with the background (the column's colour when
// none is given) and written in the font colour. The text is clipped to the
// cell at y = top + 2 and, by alignment, at x = left + margin (left),
// max(left + margin, right - width - margin) (right) or left + max(margin,
// half the cell width - half the text width) (centred). A focused cell gets a
// focus rectangle over it.
void DrawGridCell(QPainter& painter, const QWidget* grid, bool showsSelection, const QColor& fontColour,
                  const GridCell& cell, int margin, std::optional<QColor> background = std::nullopt);

// The x at which DrawGridCell writes a text of that width.
int GridCellTextX(const QRect& rect, Qt::Alignment alignment, int textWidth, int margin);

}  // namespace orvel::browse
