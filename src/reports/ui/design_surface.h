#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "reports/ui/designer_document.h"

class QWidget;

namespace orvel::reports {

// The page being designed, drawn to scale: the sheet with its margins, each
// band as a caption strip over its body (with a millimetre grid), the
// objects as they will print (texts show their expressions), rulers in
// millimetres along the top (from the left margin) and the left (from each
// band's top). The mouse selects (click, Ctrl/Shift+click, a frame drawn
// over a band), moves and resizes objects (snapping to the grid; Alt moves
// freely), moves them into another band, and sets a band's height by its
// bottom edge; the keyboard moves (arrows; Ctrl: a tenth of a millimetre),
// resizes (Shift+arrows) and goes through the objects (Tab, Shift+Tab).
// Fields and variables dropped on a band become texts.
class DesignSurface : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DesignSurface(DesignerDocument& document, QWidget* parent = nullptr);
    ~DesignSurface() override;

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    // The zoom at which the page's width fits the view (at most 1).
    double PageWidthZoom() const;
    // Screen pixels of a millimetre at the current zoom.
    double PixelsPerMm() const;

    // The next click on a band places a new object of this type there.
    void StartPlacing(ObjectType type);
    bool Placing() const { return placing_.has_value(); }

    // Where things are, in the viewport's pixels: a band's body, an object.
    QRect BandBodyRect(int band) const;
    QRect ObjectRect(ObjectRef ref) const;

    // The mime type of an expression dragged from the field and variable
    // lists (its text is the expression, without brackets).
    static const char* ExpressionMimeType() { return "application/x-orvel-report-expression"; }

signals:
    // A double click on an object: its text is to be edited.
    void editRequested();
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Ruler;
    friend class Ruler;

    // Bands in surface millimetres: x from the sheet's left edge, y from its
    // top.
    struct BandPlace {
        int band;
        QRectF caption;
        QRectF body;
    };
    enum class DragKind { None, Pending, Move, Resize, BandHeight, Frame };
    struct Hit {
        enum Kind { Nothing, Handle, Object, BandEdge, Caption, Body } kind = Nothing;
        int band = -1;
        ObjectRef object;
        ResizeEdges edges;
    };

    std::vector<BandPlace> Layout() const;
    QSizeF SheetSize(const std::vector<BandPlace>& places) const;
    QPointF Origin() const;  // the sheet's top left corner in the viewport
    QPointF ToMm(const QPointF& point) const;
    QPointF ToView(const QPointF& mm) const;
    QRectF ToView(const QRectF& mm) const;
    const BandPlace* PlaceAt(const std::vector<BandPlace>& places, const QPointF& mm, bool bodyOnly) const;
    QRectF ObjectMm(const std::vector<BandPlace>& places, ObjectRef ref) const;
    std::vector<QRectF> Handles(const QRectF& view) const;
    Hit HitTest(const QPoint& point) const;
    double Snap(double value, bool free) const;

    void UpdateGeometry();
    void PaintSheet(QPainter& painter, const std::vector<BandPlace>& places);
    void PaintObjects(QPainter& painter, const std::vector<BandPlace>& places);
    void PaintSelection(QPainter& painter, const std::vector<BandPlace>& places);
    void PaintRuler(QPainter& painter, Qt::Orientation orientation, const QRect& area);
    const QImage& PictureOf(const QByteArray& data);

    void DragTo(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void FinishFrame(const QPoint& point, Qt::KeyboardModifiers modifiers);

    DesignerDocument& document_;
    double zoom_ = 1;
    Ruler* topRuler_;
    Ruler* leftRuler_;
    std::optional<ObjectType> placing_;

    DragKind drag_ = DragKind::None;
    QPoint pressPoint_;
    Hit pressHit_;
    QRectF pressPrimary_;   // the first selected object at the press (band millimetres)
    double pressBandTop_ = 0;  // its band's body top (surface millimetres)
    std::pair<double, double> pressSpan_;  // the selection's left and right at the press (band millimetres)
    QRect frame_;           // the selection frame being drawn (viewport)
    std::map<const char*, QImage> pictures_;
};

}  // namespace orvel::reports
