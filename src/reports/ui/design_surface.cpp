/*
 * Shows the report template as a white sheet of stacked bands and lets the user place, select,
 * move and resize objects and change band heights with the mouse and keyboard. Positions are kept
 * in millimetres; zoom, screen DPI and the scroll bars turn them into viewport pixels, and Layout
 * recomputes each band's caption and body from the template whenever painting, hit testing or
 * dragging needs them. A press hit-tests the point and picks a drag kind. Later moves change the
 * document through Live edits opened by BeginLive, and the release closes them with EndLive, or
 * Escape with CancelLive. StartPlacing arms an object type that the next press or Enter inserts,
 * and dropped expressions go into the band under the cursor. The two rulers are child widgets in
 * the viewport margins, and the surface paints them.
 */
#include "reports/ui/design_surface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "browse/error_boundary.h"
#include "reports/prepared_report.h"

namespace orvel::reports {

using browse::Guarded;

namespace {

constexpr int kGap = 20;          // pixels around the sheet
constexpr int kRulerSize = 22;    // pixels
constexpr int kCaptionPx = 18;    // the height of a band's caption strip
constexpr int kHandle = 6;        // the side of a resize handle
constexpr int kEdgeTolerance = 3;  // pixels around a band's bottom edge and a line

// Band types that open and close the same thing share a colour: report title and summary, page
// header and footer, group header and footer. Light grey is the fallback for a value outside the
// listed enumerators.
QColor CaptionColour(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
    case BandType::ReportSummary: return QColor(0xe8, 0xdc, 0xf4);
    case BandType::PageHeader:
    case BandType::PageFooter: return QColor(0xdc, 0xe6, 0xf2);
    case BandType::ColumnHeader: return QColor(0xdc, 0xf0, 0xf0);
    case BandType::MasterData: return QColor(0xf6, 0xe7, 0xc8);
    case BandType::GroupHeader:
    case BandType::GroupFooter: return QColor(0xdc, 0xf0, 0xdc);
    case BandType::Child: return QColor(0xee, 0xee, 0xee);
    }
    return Qt::lightGray;
}

// Any horizontal value other than Center or Right maps to Qt::AlignLeft, and any vertical value
// other than Center or Bottom maps to Qt::AlignTop.
int AlignmentOf(const ReportObject& object) {
    int flags = object.hAlign == HAlign::Center ? Qt::AlignHCenter : object.hAlign == HAlign::Right ? Qt::AlignRight
                                                                                                     : Qt::AlignLeft;
    flags |= object.vAlign == VAlign::Center ? Qt::AlignVCenter : object.vAlign == VAlign::Bottom ? Qt::AlignBottom
                                                                                                   : Qt::AlignTop;
    return flags;
}

// A new object's size in millimetres: a line of text, a line, a box.
QSizeF NewObjectSize(ObjectType type) {
    // A line starts with zero height, so it is drawn as a horizontal stroke 50 mm long. The return
    // after the switch covers values outside the enumerators.
    switch (type) {
    case ObjectType::Text: return QSizeF(40, 5);
    case ObjectType::Line: return QSizeF(50, 0);
    case ObjectType::Rectangle:
    case ObjectType::Picture: return QSizeF(30, 15);
    }
    return QSizeF(30, 15);
}

}  // namespace

// A ruler in the viewport's margin, painted by the surface.
class DesignSurface::Ruler : public QWidget {
public:
    // The surface is the Qt parent and owns the ruler. UpdateGeometry sets its position in the
    // margins, and its paintEvent hands its own rect to PaintRuler.
    Ruler(DesignSurface& surface, Qt::Orientation orientation)
        : QWidget(&surface), surface_(surface), orientation_(orientation) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        surface_.PaintRuler(painter, orientation_, rect());
    }

private:
    DesignSurface& surface_;
    Qt::Orientation orientation_;
};

// The viewport margins keep room for the rulers along the top and left. Mouse tracking makes the
// viewport receive moves with no button held, which viewportEvent needs for the hover cursor.
DesignSurface::DesignSurface(DesignerDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
    setObjectName("DesignSurface");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setViewportMargins(kRulerSize, kRulerSize, 0, 0);
    topRuler_ = new Ruler(*this, Qt::Horizontal);
    leftRuler_ = new Ruler(*this, Qt::Vertical);
    // Any document change may alter band heights and so the sheet's size, so the scroll ranges are
    // recomputed before the repaint.
    connect(&document_, &DesignerDocument::changed, this, [this] {
        UpdateGeometry();
        viewport()->update();
    });
    // A selection change leaves the geometry alone and only repaints.
    connect(&document_, &DesignerDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    UpdateGeometry();
}

DesignSurface::~DesignSurface() = default;

// Logical DPI divided by 25.4 mm per inch, times zoom. For example, 96 dpi at zoom 1 gives about
// 3.78 px per mm, and at zoom 2 about 7.56.
double DesignSurface::PixelsPerMm() const { return viewport()->logicalDpiX() / 25.4 * zoom_; }

// Zoom is clamped to 0.25–4. A value equal to the current one returns early without emitting
// zoomChanged, so Ctrl+wheel at 4 asking for 5 does nothing.
void DesignSurface::SetZoom(double zoom) {
    zoom = std::clamp(zoom, 0.25, 4.0);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    zoom_ = zoom;
    UpdateGeometry();
    viewport()->update();
    topRuler_->update();
    leftRuler_->update();
    emit zoomChanged(zoom_);
}

// Gives the zoom at which the page width plus a gap on each side fills the viewport, but does not
// apply it. For example, a 210 mm page at 96 dpi is about 794 px; in a 640 px viewport, (640 − 40)
// / 794 ≈ 0.756. It never goes above 1 or below 0.25, and returns 1 for a non-positive page width.
double DesignSurface::PageWidthZoom() const {
    const double page = document_.Template().page.width * viewport()->logicalDpiX() / 25.4;
    if (page <= 0) return 1;
    return std::clamp((viewport()->width() - 2.0 * kGap) / page, 0.25, 1.0);
}

// The type stays armed until the next left press or Enter inserts it, or Escape disarms it. Taking
// focus lets those keys reach keyPressEvent.
void DesignSurface::StartPlacing(ObjectType type) {
    placing_ = type;
    viewport()->setCursor(Qt::CrossCursor);
    setFocus();
}

// ------------------------------------------------------------------ geometry

std::vector<DesignSurface::BandPlace> DesignSurface::Layout() const {
    // Bands are stacked from the top margin in template order, each as a caption strip then its
    // body, and place.band keeps the template index. The caption is a fixed number of pixels, so
    // its height in mm shrinks as zoom grows: at 3.78 px/mm it is about 4.76 mm. With a 10 mm top
    // margin and a 20 mm band, the body runs from 14.76 to 34.76, and the next caption starts at
    // 34.76. A negative band height counts as 0.
    const ReportTemplate& model = document_.Template();
    const PageSettings& page = model.page;
    const double caption = kCaptionPx / PixelsPerMm();
    std::vector<BandPlace> places;
    double y = page.topMargin;
    for (int i = 0; i < static_cast<int>(model.bands.size()); ++i) {
        const Band& band = model.bands[static_cast<size_t>(i)];
        BandPlace place;
        place.band = i;
        place.caption = QRectF(page.leftMargin, y, page.PrintableWidth(), caption);
        y += caption;
        place.body = QRectF(page.leftMargin, y, page.PrintableWidth(), std::max(0.0, band.height));
        y += place.body.height();
        places.push_back(place);
    }
    return places;
}

// Width is always the page width. Height is the page height, or more when the last body plus the
// bottom margin runs past it.
QSizeF DesignSurface::SheetSize(const std::vector<BandPlace>& places) const {
    const PageSettings& page = document_.Template().page;
    const double bottom = places.empty() ? 0 : places.back().body.bottom() + page.bottomMargin;
    return QSizeF(page.width, std::max(page.height, bottom));
}

// The sheet's top-left corner in viewport pixels: the gap minus how far each scroll bar has moved.
QPointF DesignSurface::Origin() const {
    return QPointF(kGap - horizontalScrollBar()->value(), kGap - verticalScrollBar()->value());
}

// This is the inverse of ToView. It takes viewport pixels to sheet millimetres.
QPointF DesignSurface::ToMm(const QPointF& point) const { return (point - Origin()) / PixelsPerMm(); }

QPointF DesignSurface::ToView(const QPointF& mm) const { return Origin() + mm * PixelsPerMm(); }

QRectF DesignSurface::ToView(const QRectF& mm) const { return QRectF(ToView(mm.topLeft()), mm.size() * PixelsPerMm()); }

// Returns an empty rect when no band has that index.
QRect DesignSurface::BandBodyRect(int band) const {
    for (const BandPlace& place : Layout())
        if (place.band == band) return ToView(place.body).toRect();
    return {};
}

QRect DesignSurface::ObjectRect(ObjectRef ref) const { return ToView(ObjectMm(Layout(), ref)).toRect(); }

// Object bounds are relative to their band's body, so they are shifted by its top-left corner. A
// ref to a band or object that does not exist gives a null rect, and callers draw or hit-test
// nothing there.
QRectF DesignSurface::ObjectMm(const std::vector<BandPlace>& places, ObjectRef ref) const {
    const ReportTemplate& model = document_.Template();
    if (ref.band < 0 || ref.band >= static_cast<int>(places.size())) return {};
    const auto& objects = model.bands[static_cast<size_t>(ref.band)].objects;
    if (ref.object < 0 || ref.object >= static_cast<int>(objects.size())) return {};
    return objects[static_cast<size_t>(ref.object)].bounds.translated(places[static_cast<size_t>(ref.band)].body.topLeft());
}

// Only the y coordinate matters. The first band whose area spans it wins, and bodyOnly leaves the
// caption strip out. Returns null above the first caption or below the last body.
const DesignSurface::BandPlace* DesignSurface::PlaceAt(const std::vector<BandPlace>& places, const QPointF& mm,
                                                       bool bodyOnly) const {
    for (const BandPlace& place : places) {
        const QRectF area = bodyOnly ? place.body : place.caption.united(place.body);
        // The whole width of the sheet belongs to the band at that height.
        if (mm.y() >= area.top() && mm.y() < area.bottom()) return &place;
    }
    return nullptr;
}

// Eight squares of kHandle pixels, centred on the corners and edge midpoints of a rect in view
// pixels, so their size does not change with zoom. For a zero-height line every y equals the
// centre, so the whole middle column is dropped, and the left and right handles each appear three
// times at the same spot.
std::vector<QRectF> DesignSurface::Handles(const QRectF& r) const {
    const double h = kHandle;
    std::vector<QRectF> handles;
    for (double x : {r.left(), r.center().x(), r.right()})
        for (double y : {r.top(), r.center().y(), r.bottom()})
            if (!(x == r.center().x() && y == r.center().y())) handles.emplace_back(x - h / 2, y - h / 2, h, h);
    return handles;
}

// Order of tests: handles of selected objects, then objects from the topmost down, then band
// bottom edges, then caption or body, and otherwise Nothing. Handles come first because they lie
// on object edges and would otherwise count as object hits.
DesignSurface::Hit DesignSurface::HitTest(const QPoint& point) const {
    const std::vector<BandPlace> places = Layout();
    const ReportTemplate& model = document_.Template();
    Hit hit;
    // Handles of the selected objects first: they lie on the objects' edges.
    for (const ObjectRef& ref : document_.Selection().objects) {
        const QRectF r = ToView(ObjectMm(places, ref));
        const std::vector<QRectF> handles = Handles(r);
        for (const QRectF& handle : handles) {
            // Each handle is grown by a pixel on every side to make it easier to grab.
            if (!handle.adjusted(-1, -1, 1, 1).contains(point)) continue;
            hit.kind = Hit::Handle;
            hit.object = ref;
            hit.band = ref.band;
            const QPointF c = handle.center();
            // The edges come from which side of the rect the handle's centre lies on, within half
            // a pixel. The top-left handle gives left and top; the middle-right handle gives right
            // only.
            hit.edges.left = std::abs(c.x() - r.left()) < 0.5 && r.width() > 0;
            hit.edges.right = std::abs(c.x() - r.right()) < 0.5;
            hit.edges.top = std::abs(c.y() - r.top()) < 0.5 && r.height() > 0;
            hit.edges.bottom = std::abs(c.y() - r.bottom()) < 0.5;
            // A zero-height line loses its vertical edges, so only its ends resize. A handle left
            // with no edge at all, as on a zero-size object, falls through to the next handle.
            if (r.height() == 0) hit.edges.top = hit.edges.bottom = false;
            if (r.width() == 0) hit.edges.left = hit.edges.right = false;
            if (hit.edges.left || hit.edges.right || hit.edges.top || hit.edges.bottom) return hit;
        }
    }
    // Objects, the last drawn (the one on top) first.
    for (int b = static_cast<int>(places.size()) - 1; b >= 0; --b) {
        const auto& objects = model.bands[static_cast<size_t>(b)].objects;
        for (int o = static_cast<int>(objects.size()) - 1; o >= 0; --o) {
            const QRectF r = ToView(ObjectMm(places, {b, o})).adjusted(-kEdgeTolerance, -kEdgeTolerance,
                                                                        kEdgeTolerance, kEdgeTolerance);
            if (r.contains(point)) {
                hit.kind = Hit::Object;
                hit.band = b;
                hit.object = {b, o};
                return hit;
            }
        }
    }
    // A band's bottom edge counts within kEdgeTolerance pixels, and it reaches kGap beyond the
    // sheet on both sides. It is tested after objects, so an object lying on the edge takes the
    // press.
    for (const BandPlace& place : places) {
        const QRectF body = ToView(place.body);
        if (std::abs(point.y() - body.bottom()) <= kEdgeTolerance && point.x() >= body.left() - kGap &&
            point.x() <= body.right() + kGap) {
            hit.kind = Hit::BandEdge;
            hit.band = place.band;
            return hit;
        }
    }
    // Any point above the body top counts as caption, so the caption wins even where its rect and
    // the body's meet.
    if (const BandPlace* place = PlaceAt(places, ToMm(point), false)) {
        hit.band = place->band;
        hit.kind = ToView(place->caption).contains(point) || point.y() < ToView(place->body).top() ? Hit::Caption
                                                                                                  : Hit::Body;
    }
    return hit;
}

// Rounds to the nearest grid step unless free (Alt) is set or the step is not positive. With a
// step of 2.5, 6.3 becomes round(2.52) × 2.5 = 7.5.
double DesignSurface::Snap(double value, bool free) const {
    const double step = document_.gridStep;
    if (free || step <= 0) return value;
    return std::round(value / step) * step;
}

// Each scroll range is the sheet in pixels plus both gaps, minus the viewport, and never below 0.
// A sheet 794 px wide in a 700 px viewport gives 794 + 40 − 700 = 134. The rulers are placed just
// outside the viewport's geometry, in the surface's coordinates, which is where the margins left
// room.
void DesignSurface::UpdateGeometry() {
    const QSizeF sheet = SheetSize(Layout()) * PixelsPerMm();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(sheet.width())) + 2 * kGap - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(sheet.height())) + 2 * kGap - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    const QRect inner = viewport()->geometry();
    topRuler_->setGeometry(inner.left(), inner.top() - kRulerSize, inner.width(), kRulerSize);
    leftRuler_->setGeometry(inner.left() - kRulerSize, inner.top(), kRulerSize, inner.height());
    topRuler_->update();
    leftRuler_->update();
}

// A new viewport size changes the scroll ranges and the ruler lengths.
void DesignSurface::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateGeometry();
}

// No pixels are scrolled. Everything is drawn from Origin, which reads the scroll bars, so the
// viewport and both rulers simply repaint.
void DesignSurface::scrollContentsBy(int, int) {
    viewport()->update();
    topRuler_->update();
    leftRuler_->update();
}

// ------------------------------------------------------------------ painting

void DesignSurface::paintEvent(QPaintEvent*) {
    // Layout is computed once and shared. Paint order is background, sheet, objects, selection, so
    // outlines and handles lie on top.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const std::vector<BandPlace> places = Layout();
    PaintSheet(painter, places);
    PaintObjects(painter, places);
    PaintSelection(painter, places);
}

// The shadow is the sheet rect shifted 3 px and drawn first. The dashed printable frame follows
// the sheet's height, so it grows with the bands.
void DesignSurface::PaintSheet(QPainter& painter, const std::vector<BandPlace>& places) {
    const ReportTemplate& model = document_.Template();
    const PageSettings& page = model.page;
    const double ppm = PixelsPerMm();
    const QRectF sheet = ToView(QRectF(QPointF(0, 0), SheetSize(places)));
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(sheet, Qt::white);

    // The printable area's edges.
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
    const QRectF printable = ToView(QRectF(page.leftMargin, page.topMargin, page.PrintableWidth(),
                                           SheetSize(places).height() - page.topMargin - page.bottomMargin));
    painter.drawRect(printable);

    // A band is shown as selected only while no object is selected.
    const Band* selectedBand = document_.Selection().objects.empty() ? document_.SelectedBand() : nullptr;
    QFont captionFont = font();
    // Captions use 90% of the widget font, and never less than 6 pt.
    captionFont.setPointSizeF(std::max(6.0, captionFont.pointSizeF() * 0.9));
    for (const BandPlace& place : places) {
        const Band& band = model.bands[static_cast<size_t>(place.band)];
        const QRectF caption = ToView(place.caption);
        const QRectF body = ToView(place.body);
        const bool selected = &band == selectedBand;
        painter.fillRect(caption, selected ? palette().color(QPalette::Highlight) : CaptionColour(band.type));
        painter.setPen(selected ? palette().color(QPalette::HighlightedText) : QColor(0x30, 0x30, 0x30));
        painter.setFont(captionFont);
        // The caption adds the data set for master-data bands, the child band after an arrow, and
        // a marker for bands that are not visible.
        QString text = BandCaption(band.type) + QStringLiteral(": ") + band.name;
        if (band.type == BandType::MasterData && !band.dataSet.isEmpty()) text += QStringLiteral(" (%1)").arg(band.dataSet);
        if (!band.child.isEmpty()) text += QString::fromUtf8(" → ") + band.child;
        if (!band.visible) text += QString::fromUtf8(" [oculta]");
        painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);

        // The grid: a line every 5 mm, stronger every 10 mm; every step when
        // it is far enough apart to read.
        painter.save();
        painter.setClipRect(body);
        const double step = document_.gridStep;
        const bool fine = step > 0 && step * ppm >= 8;
        const double unit = fine ? step : 5;
        // Enough lines to cover the longer side of the body. Each direction then draws only the
        // lines that fall inside its own side, and the clip keeps them inside the body.
        const int count = static_cast<int>(std::ceil(std::max(place.body.width(), place.body.height()) / unit));
        for (int i = 1; i <= count; ++i) {
            const double mm = i * unit;
            const bool ten = std::fmod(mm + 1e-6, 10) < 1e-3;
            const bool five = std::fmod(mm + 1e-6, 5) < 1e-3;
            painter.setPen(QColor(0xe6, 0xe6, 0xe6, ten ? 255 : five ? 200 : 110));
            if (mm < place.body.width()) painter.drawLine(QPointF(body.left() + mm * ppm, body.top()),
                                                          QPointF(body.left() + mm * ppm, body.bottom()));
            if (mm < place.body.height()) painter.drawLine(QPointF(body.left(), body.top() + mm * ppm),
                                                           QPointF(body.right(), body.top() + mm * ppm));
        }
        painter.restore();
        // The band's bottom line is drawn after the clip is restored, so it is not cut off at the
        // body's edge.
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawLine(body.bottomLeft(), body.bottomRight());
    }
}

// The cache is keyed on the byte array's data pointer, not its contents, so a buffer shared by
// repaints decodes once. Past 64 entries the whole cache is dropped. A returned reference lasts
// only until a later call clears the cache.
const QImage& DesignSurface::PictureOf(const QByteArray& data) {
    auto found = pictures_.find(data.constData());
    if (found != pictures_.end()) return found->second;
    if (pictures_.size() > 64) pictures_.clear();
    return pictures_.emplace(data.constData(), QImage::fromData(data)).first->second;
}

// Objects become records of a one-page PreparedReport with coordinates in sheet millimetres.
// PaintPage then draws them with the painter moved to Origin and scaled by zoom_ only, not by
// PixelsPerMm.
void DesignSurface::PaintObjects(QPainter& painter, const std::vector<BandPlace>& places) {
    const ReportTemplate& model = document_.Template();
    // The objects drawn as a page of the engine's records, so they look as
    // they will print; texts show what they hold, expressions and all.
    PreparedReport sheet;
    PreparedPage page;
    std::vector<QRectF> outlines;
    for (const BandPlace& place : places) {
        for (const ReportObject& object : model.bands[static_cast<size_t>(place.band)].objects) {
            // Record coordinates are the object's bounds plus its band body's top-left, the same
            // as ObjectMm gives.
            const QRectF r = object.bounds.translated(place.body.topLeft());
            outlines.push_back(r);
            DrawRecord record;
            record.left = static_cast<float>(r.left());
            record.top = static_cast<float>(r.top());
            record.width = static_cast<float>(r.width());
            record.height = static_cast<float>(r.height());
            RecordStyle style;
            style.frame = object.frame;
            style.fill = object.fill;
            switch (object.type) {
            case ObjectType::Text:
                record.kind = RecordKind::Text;
                record.text = object.text;
                record.clip = true;
                style.font = MakeFont(object.font);
                style.textColor = object.font.color;
                style.alignment = AlignmentOf(object);
                break;
            case ObjectType::Line: record.kind = RecordKind::Line; break;
            case ObjectType::Rectangle: record.kind = RecordKind::Rectangle; break;
            case ObjectType::Picture:
                record.kind = RecordKind::Picture;
                style.keepAspectRatio = object.keepAspectRatio;
                record.picture = sheet.AddPicture(PictureOf(object.picture));
                break;
            }
            // Each object gets its own style entry, even when two styles are equal.
            record.style = sheet.AddStyle(style);
            page.records.push_back(std::move(record));
        }
    }
    sheet.pages.push_back(std::move(page));

    painter.save();
    painter.translate(Origin());
    painter.scale(zoom_, zoom_);
    PaintPage(painter, sheet, 0);
    painter.restore();

    // Every object's outline, so that texts without a frame can be found.
    painter.save();
    painter.setPen(QPen(QColor(0x9a, 0xb0, 0xc8), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Outlines are drawn after the restore, in view pixels, so the dotted pen stays one pixel wide
    // at any zoom.
    for (const QRectF& r : outlines) painter.drawRect(ToView(r));
    painter.restore();
}

// Each selected object gets a dashed outline and its handles. The frame drag's rubber band is
// painted here only while drag_ is Frame.
void DesignSurface::PaintSelection(QPainter& painter, const std::vector<BandPlace>& places) {
    painter.save();
    const QColor highlight = palette().color(QPalette::Highlight);
    bool first = true;
    for (const ObjectRef& ref : document_.Selection().objects) {
        const QRectF r = ToView(ObjectMm(places, ref));
        painter.setPen(QPen(highlight, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setPen(Qt::black);
        // The first selected object, the one the others align to, has
        // filled handles.
        painter.setBrush(first ? QBrush(highlight) : QBrush(Qt::white));
        for (const QRectF& handle : Handles(r)) painter.drawRect(handle);
        first = false;
    }
    // frame_ is in viewport pixels, and it is normalised because dragging up or left leaves it
    // with a negative size.
    if (drag_ == DragKind::Frame && !frame_.isNull()) {
        painter.setPen(QPen(highlight, 1, Qt::DashLine));
        QColor fill = highlight;
        fill.setAlpha(40);
        painter.setBrush(fill);
        painter.drawRect(frame_.normalized());
    }
    painter.restore();
}

// The rulers share the viewport's left or top edge, so viewport x or y values from ToView can be
// used unchanged. The horizontal ruler counts from the left margin across the printable width. The
// vertical ruler restarts at 0 at each band body, so it reads positions inside the band.
void DesignSurface::PaintRuler(QPainter& painter, Qt::Orientation orientation, const QRect& area) {
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    if (orientation == Qt::Horizontal) {
        painter.drawLine(area.bottomLeft(), area.bottomRight());
    } else {
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::WindowText));
    const double ppm = PixelsPerMm();
    const PageSettings& page = document_.Template().page;
    // Numbers every 10 mm, or every 20 or 50 when they would crowd.
    const int label = ppm * 10 >= 28 ? 10 : ppm * 20 >= 28 ? 20 : 50;
    const auto ticks = [&](double zero, double length, auto&& draw) {
        for (int mm = 0; mm <= static_cast<int>(length); ++mm) {
            // Ticks are 8 px every 10 mm, 5 px every 5 mm and 2 px otherwise. The 2 px ticks are
            // skipped below 4 px per mm so they do not run together.
            const int size = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 2;
            if (size == 2 && ppm < 4) continue;
            draw(zero + mm * ppm, size, mm % label == 0 ? QString::number(mm) : QString());
        }
    };
    if (orientation == Qt::Horizontal) {
        const double zero = ToView(QPointF(page.leftMargin, 0)).x();
        ticks(zero, page.PrintableWidth(), [&](double x, int size, const QString& text) {
            painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - size));
            if (!text.isEmpty()) painter.drawText(QPointF(x + 2, area.bottom() - 9), text);
        });
    } else {
        for (const BandPlace& place : Layout()) {
            const double zero = ToView(place.body.topLeft()).y();
            ticks(zero, place.body.height(), [&](double y, int size, const QString& text) {
                painter.drawLine(QPointF(area.right(), y), QPointF(area.right() - size, y));
                if (!text.isEmpty()) painter.drawText(QPointF(1, y + 9), text);
            });
        }
    }
}

// ------------------------------------------------------------------ mouse

bool DesignSurface::viewportEvent(QEvent* event) {
    // Hover: the cursor tells what a press would do.
    if (event->type() == QEvent::MouseMove && drag_ == DragKind::None && !placing_) {
        // This runs only when no drag is under way and nothing is being placed, so placing keeps
        // its cross cursor. Corner handles on the top-left to bottom-right diagonal get SizeFDiag;
        // the other corners get SizeBDiag.
        const Hit hit = HitTest(static_cast<QMouseEvent*>(event)->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (hit.kind == Hit::Handle) {
            const ResizeEdges& e = hit.edges;
            const bool horizontal = e.left || e.right, vertical = e.top || e.bottom;
            shape = horizontal && vertical ? ((e.left && e.top) || (e.right && e.bottom) ? Qt::SizeFDiagCursor
                                                                                          : Qt::SizeBDiagCursor)
                    : horizontal ? Qt::SizeHorCursor
                                 : Qt::SizeVerCursor;
        } else if (hit.kind == Hit::Object) {
            shape = Qt::SizeAllCursor;
        } else if (hit.kind == Hit::BandEdge) {
            shape = Qt::SplitVCursor;
        }
        viewport()->setCursor(shape);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Only the left button acts. The press point and hit are kept because DragTo measures everything
// from them.
void DesignSurface::mousePressEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        if (event->button() != Qt::LeftButton) return;
        setFocus();
        const QPoint point = event->position().toPoint();
        pressPoint_ = point;
        const Hit hit = HitTest(point);
        pressHit_ = hit;
        const bool free = event->modifiers() & Qt::AltModifier;

        // Placing ends with this press. Outside every band nothing is inserted. Otherwise the new
        // object's corner is the press point relative to the band body, clamped to 0 and snapped
        // unless Alt is held.
        if (placing_) {
            const ObjectType type = *placing_;
            placing_.reset();
            viewport()->unsetCursor();
            const std::vector<BandPlace> places = Layout();
            const BandPlace* place = PlaceAt(places, ToMm(point), false);
            if (!place) return;
            const QPointF at = ToMm(point) - place->body.topLeft();
            const QSizeF size = NewObjectSize(type);
            document_.InsertObject(place->band, type,
                                   QRectF(QPointF(Snap(std::max(0.0, at.x()), free), Snap(std::max(0.0, at.y()), free)), size));
            return;
        }

        // Ctrl or Shift toggles objects, and keeps the existing selection for a frame.
        const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        switch (hit.kind) {
        case Hit::Handle:
            drag_ = DragKind::Resize;
            break;
        case Hit::Object: {
            // A toggle adds or removes the object and returns without any drag. Otherwise an
            // unselected object becomes the only selection, and a selected one keeps the selection
            // but moves to the front. A move waits in Pending until the mouse travels far enough.
            std::vector<ObjectRef> objects = document_.Selection().objects;
            const auto found = std::find(objects.begin(), objects.end(), hit.object);
            if (toggle) {
                if (found == objects.end()) {
                    objects.push_back(hit.object);
                } else {
                    objects.erase(found);
                }
                document_.SelectObjects(std::move(objects));
                return;
            }
            if (found == objects.end()) {
                document_.SelectObjects({hit.object});
            } else if (found != objects.begin()) {
                // The object pressed leads: the others align and snap to it.
                std::rotate(objects.begin(), found, found + 1);
                document_.SelectObjects(std::move(objects));
            }
            drag_ = DragKind::Pending;
            break;
        }
        case Hit::BandEdge:
            document_.SelectBand(hit.band);
            drag_ = DragKind::BandHeight;
            break;
        case Hit::Caption:
            document_.SelectBand(hit.band);
            break;
        // Without a toggle the band is selected and the frame replaces the selection. With a
        // toggle the selection is left alone so that FinishFrame can add to it.
        case Hit::Body:
            if (!toggle) document_.SelectBand(hit.band);
            drag_ = DragKind::Frame;
            frame_ = QRect(point, point);
            break;
        case Hit::Nothing:
            document_.Select({});
            break;
        }
        // The lead's bounds, its band's body top and pressSpan_ (the leftmost and rightmost edges
        // of all selected objects, in band millimetres) are fixed at the press. Every later DragTo
        // works from them, not from the previous move.
        if (drag_ == DragKind::Resize || drag_ == DragKind::Pending) {
            // The object that leads the drag: its corner goes onto the grid.
            const ObjectRef lead = drag_ == DragKind::Resize ? hit.object : document_.Selection().objects.front();
            const Band& band = document_.Template().bands[static_cast<size_t>(lead.band)];
            pressPrimary_ = band.objects[static_cast<size_t>(lead.object)].bounds;
            pressBandTop_ = Layout()[static_cast<size_t>(lead.band)].body.top();
            pressSpan_ = {pressPrimary_.left(), pressPrimary_.right()};
            for (const ObjectRef& ref : document_.Selection().objects) {
                const QRectF& r = document_.Template().bands[static_cast<size_t>(ref.band)].objects[static_cast<size_t>(ref.object)].bounds;
                pressSpan_ = {std::min(pressSpan_.first, r.left()), std::max(pressSpan_.second, r.right())};
            }
        }
        // Resize and band-height drags open a live change at once. A pending move opens one only
        // when it becomes a real move, so a plain click leaves no live change to end.
        if (drag_ == DragKind::Resize || drag_ == DragKind::BandHeight) document_.BeginLive();
    });
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        // Mouse tracking sends moves with no button held; without a drag they are left to the
        // hover code.
        if (drag_ == DragKind::None) return;
        DragTo(event->position().toPoint(), event->modifiers());
    });
}

// delta is the mouse's travel since the press, in millimetres, and every case works from
// press-time values.
void DesignSurface::DragTo(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    const bool free = modifiers & Qt::AltModifier;
    const double ppm = PixelsPerMm();
    const QPointF delta = QPointF(point - pressPoint_) / ppm;
    switch (drag_) {
    case DragKind::Pending:
        // Below QApplication::startDragDistance the press is still only a click.
        if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
        drag_ = DragKind::Move;
        document_.BeginLive();
        [[fallthrough]];
    case DragKind::Move: {
        // The leading object's corner goes onto the grid; the others follow.
        QPointF moved(Snap(pressPrimary_.left() + delta.x(), free) - pressPrimary_.left(),
                      Snap(pressPrimary_.top() + delta.y(), free) - pressPrimary_.top());
        // The lead's corner is snapped and the rest move by the same amount. A lead at left 12
        // with grid 5 and delta.x 4.2 snaps to 15, so the whole selection moves by 3. If the mouse
        // is over no band body, target stays −1 and offset stays 0.
        int target = -1;
        double offset = 0;
        // Into the band under the mouse when it is another one (from the
        // model as it was at the press, whose layout the live state keeps
        // until the objects change band).
        const std::vector<BandPlace> places = Layout();
        // offset is the difference between the press band's top and the target band's top. With
        // tops 40 and 70 (offset −30), lead top 8, delta.y 33 and grid 5: Snap(11) = 10, moved.y =
        // 10 − 8 + 30 = 32, and the lead lands at 80, which is 10 mm into the new band.
        if (const BandPlace* place = PlaceAt(places, ToMm(point), true)) {
            target = place->band;
            offset = pressBandTop_ - place->body.top();
            // On the grid of the new band.
            moved.setY(Snap(pressPrimary_.top() + delta.y() + offset, free) - pressPrimary_.top() - offset);
        }
        // Not carried off the printable width (what already lies beyond it
        // may stay there).
        const double width = document_.Template().page.PrintableWidth();
        // With the selection spanning 5–45 in a 190 mm printable width, moved.x stays within
        // −5…145. Each bound is held at 0, so a selection already past an edge cannot go further
        // that way but can come back.
        moved.setX(std::clamp(moved.x(), std::min(0.0, -pressSpan_.first), std::max(0.0, width - pressSpan_.second)));
        document_.Live([&](ReportTemplate& model, DesignSelection& selection) {
            DesignerDocument::MoveSelection(model, selection, moved, target, offset);
        });
        break;
    }
    case DragKind::Resize: {
        // Only the lead's dragged edges are snapped. A component for an edge not being dragged
        // keeps the raw delta, and ResizeSelection receives the edges together with d.
        const ResizeEdges edges = pressHit_.edges;
        QPointF d = delta;
        if (edges.left) d.setX(Snap(pressPrimary_.left() + delta.x(), free) - pressPrimary_.left());
        if (edges.right) d.setX(Snap(pressPrimary_.right() + delta.x(), free) - pressPrimary_.right());
        if (edges.top) d.setY(Snap(pressPrimary_.top() + delta.y(), free) - pressPrimary_.top());
        if (edges.bottom) d.setY(Snap(pressPrimary_.bottom() + delta.y(), free) - pressPrimary_.bottom());
        document_.Live([&](ReportTemplate& model, DesignSelection& selection) {
            DesignerDocument::ResizeSelection(model, selection, d, edges);
        });
        break;
    }
    case DragKind::BandHeight: {
        const int band = pressHit_.band;
        const std::vector<BandPlace> places = Layout();
        // The new height is the mouse's distance below the band body's top in the current layout,
        // snapped and never negative. With the body top at 40 mm, the mouse at 57.3 mm and a 5 mm
        // grid, the height is 55 − 40 = 15.
        const double height = std::max(0.0, Snap(ToMm(point).y() - places[static_cast<size_t>(band)].body.top(), free));
        document_.Live([&](ReportTemplate& model, DesignSelection&) {
            model.bands[static_cast<size_t>(band)].height = height;
        });
        break;
    }
    case DragKind::Frame:
        // Only the rubber band is repainted here; objects are chosen on release.
        frame_.setBottomRight(point);
        viewport()->update();
        break;
    case DragKind::None: break;
    }
}

// A frame under 2 px in both directions counts as a click, and the press's band selection stands.
// A thin but long frame still selects. Object rects are grown half a pixel so zero-size lines can
// meet the frame. A frame that meets nothing also keeps what the press selected.
void DesignSurface::FinishFrame(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    frame_.setBottomRight(point);
    const QRectF area = QRectF(frame_.normalized());
    frame_ = QRect();
    if (area.width() < 2 && area.height() < 2) {
        viewport()->update();
        return;
    }
    const std::vector<BandPlace> places = Layout();
    std::vector<ObjectRef> objects;
    // With Ctrl or Shift the existing selection is kept and new objects are appended after it,
    // without duplicates, so the lead does not change.
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) objects = document_.Selection().objects;
    const ReportTemplate& model = document_.Template();
    for (int b = 0; b < static_cast<int>(places.size()); ++b)
        for (int o = 0; o < static_cast<int>(model.bands[static_cast<size_t>(b)].objects.size()); ++o) {
            const QRectF r = ToView(ObjectMm(places, {b, o})).adjusted(-0.5, -0.5, 0.5, 0.5);
            if (area.intersects(r) && std::find(objects.begin(), objects.end(), ObjectRef{b, o}) == objects.end())
                objects.push_back({b, o});
        }
    if (objects.empty()) {
        viewport()->update();
        return;
    }
    document_.SelectObjects(std::move(objects));
    viewport()->update();
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        if (event->button() != Qt::LeftButton) return;
        // Where the mouse is let go, with the keys held then (Alt: off the
        // grid), is where the change ends.
        if (drag_ == DragKind::Move || drag_ == DragKind::Resize || drag_ == DragKind::BandHeight)
            DragTo(event->position().toPoint(), event->modifiers());
        // drag_ is reset before EndLive or FinishFrame, so repaints those calls set off no longer
        // draw the drag. A Pending press that never moved ends nothing, because no live change was
        // opened.
        const DragKind drag = drag_;
        drag_ = DragKind::None;
        switch (drag) {
        // Each kind of drag ends its live change under its own name.
        case DragKind::Move: document_.EndLive(QString::fromUtf8("Mover")); break;
        case DragKind::Resize: document_.EndLive(QString::fromUtf8("Redimensionar")); break;
        case DragKind::BandHeight: document_.EndLive(QString::fromUtf8("Altura da banda")); break;
        case DragKind::Frame: FinishFrame(event->position().toPoint(), event->modifiers()); break;
        case DragKind::Pending:
        case DragKind::None: break;
        }
    });
}

// Qt sends the second press of a double click as this event. When it is not on an object it is
// handled as a press, so a frame or band drag can still start.
void DesignSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        const Hit hit = HitTest(event->position().toPoint());
        if (hit.kind == Hit::Object) {
            document_.SelectObjects({hit.object});
            emit editRequested();
        } else {
            mousePressEvent(event);
        }
    });
}

void DesignSurface::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Each wheel event multiplies the zoom by 1.25 or 0.8, whatever the wheel's magnitude, so
        // one step in then one step out returns to the same zoom. SetZoom clamps the result.
        SetZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ------------------------------------------------------------------ keyboard

bool DesignSurface::focusNextPrevChild(bool) { return false; }  // Tab goes through the objects

// Tab and Backtab reach this method because focusNextPrevChild returns false. Arrows nudge by the
// grid step, or by 0.1 mm with Ctrl, and Shift makes them resize instead of move.
void DesignSurface::keyPressEvent(QKeyEvent* event) {
    Guarded(this, [&] {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const double step = (modifiers & Qt::ControlModifier) ? 0.1 : document_.gridStep;
        const bool resize = modifiers & Qt::ShiftModifier;
        switch (event->key()) {
        case Qt::Key_Left: document_.Nudge(-step, 0, resize); return;
        case Qt::Key_Right: document_.Nudge(step, 0, resize); return;
        case Qt::Key_Up: document_.Nudge(0, -step, resize); return;
        case Qt::Key_Down: document_.Nudge(0, step, resize); return;
        case Qt::Key_Tab: document_.SelectNext(false); return;
        case Qt::Key_Backtab: document_.SelectNext(true); return;
        // Escape disarms placing and drops any drag and frame, then calls CancelLive for the drag.
        // With nothing under way it falls through to ignore, so the key goes on to the parent.
        case Qt::Key_Escape:
            if (drag_ != DragKind::None || placing_) {
                placing_.reset();
                viewport()->unsetCursor();
                drag_ = DragKind::None;
                frame_ = QRect();
                document_.CancelLive();
                viewport()->update();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Placing by keyboard puts the object at the top-left of the current band with no
            // snapping. Without placing, Enter asks for an edit when any object is selected.
            if (placing_) {
                // Without the mouse: at the top left corner of the current band.
                const ObjectType type = *placing_;
                placing_.reset();
                viewport()->unsetCursor();
                document_.InsertObject(document_.CurrentBand(), type, QRectF(QPointF(0, 0), NewObjectSize(type)));
                return;
            }
            if (!document_.Selection().objects.empty()) {
                emit editRequested();
                return;
            }
            break;
        default: break;
        }
        // Keys that reach here are ignored, so the parent widgets can handle them.
        event->ignore();
    });
}

// ------------------------------------------------------------------ drops

void DesignSurface::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying an expression are taken.
    if (event->mimeData()->hasFormat(ExpressionMimeType())) event->acceptProposedAction();
}

void DesignSurface::dragMoveEvent(QDragMoveEvent* event) {
    const std::vector<BandPlace> places = Layout();
    // Over the gaps or beyond the last band the drag is ignored, so the cursor shows that no drop
    // is possible there.
    if (event->mimeData()->hasFormat(ExpressionMimeType()) && PlaceAt(places, ToMm(event->position()), false)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Nothing happens for an empty expression or a point outside every band, and the drop is then not
// accepted. The position is relative to the band body. y is clamped to 0, so a drop on the caption
// lands at the body's top; x is not clamped.
void DesignSurface::dropEvent(QDropEvent* event) {
    Guarded(this, [&] {
        const QString expression = QString::fromUtf8(event->mimeData()->data(ExpressionMimeType()));
        const std::vector<BandPlace> places = Layout();
        const QPointF mm = ToMm(event->position());
        const BandPlace* place = PlaceAt(places, mm, false);
        if (expression.isEmpty() || !place) return;
        document_.DropExpression(place->band, expression, QPointF(mm.x() - place->body.left(),
                                                                   std::max(0.0, mm.y() - place->body.top())));
        event->acceptProposedAction();
        setFocus();
    });
}

}  // namespace orvel::reports
