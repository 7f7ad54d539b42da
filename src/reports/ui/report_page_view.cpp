/*
 * Lays out a prepared report's pages as a vertical stack in a scroll area, draws the visible ones
 * from a small cache of rendered images and tracks which page is current. UpdateGeometry turns the
 * page sizes at the current zoom into tops_, the running offsets that PageTop, CurrentPage,
 * GoToPage and painting all read, so it must run again whenever the zoom, the pages or the view
 * size change. In fit modes, ApplyFit recomputes the zoom from the first page and the viewport
 * before the geometry is rebuilt. Scrolling, resizing and navigation all pass through
 * EmitCurrentPage, which signals only when the current page changes.
 */
#include "reports/ui/report_page_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "reports/report_export.h"

namespace orvel::reports {

namespace {

// The gap is also the first page's top, and it is added twice to the content width, once for each
// side.
constexpr int kGap = 12;         // pixels between pages and around them
// Entries rendered at other zooms also count toward this limit, so after a zoom change the old
// images are dropped, least recently used first.
constexpr size_t kCachedPages = 6;
// SetZoom and the fit modes clamp into this range, so a viewport narrower than two gaps still gets
// zoom 0.1 rather than zero or a negative zoom.
constexpr double kMinZoom = 0.1, kMaxZoom = 8;

}  // namespace

// Strong focus lets the view receive the Control shortcuts handled in keyPressEvent, and the dark
// background shows in the gaps around the page images.
ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("ReportPageView");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// Logical DPI divided by 25.4 mm per inch: at 96 DPI, a millimetre is about 3.78 pixels.
double ReportPageView::PixelsPerMm() const { return logicalDpiX() / 25.4; }

// The cache must be cleared because its images are keyed only by page and zoom, so the previous
// report's images would otherwise be reused.
void ReportPageView::SetReport(const PreparedReport* report) {
    report_ = report;
    cache_.clear();
    highlightPage_ = highlightRecord_ = -1;
    Refresh();
}

// ApplyFit runs before UpdateGeometry so that the layout uses the zoom the fit settles on.
void ReportPageView::Refresh(bool redrawPages) {
    if (redrawPages) cache_.clear();
    ApplyFit();
    UpdateGeometry();
    viewport()->update();
    EmitCurrentPage();
}

QSizeF ReportPageView::PageSize(int page) const {
    // A missing report or an out-of-range page falls back to A4 portrait, 210 × 297 mm, which is
    // about 794 pixels wide at 96 DPI and zoom 1.
    if (!report_ || page < 0 || page >= report_->PageCount()) return {210 * PixelsPerMm() * zoom_, 297 * PixelsPerMm() * zoom_};
    const PreparedPage& p = report_->pages[static_cast<size_t>(page)];
    return {p.width * PixelsPerMm() * zoom_, p.height * PixelsPerMm() * zoom_};
}

int ReportPageView::PageTop(int page) const {
    if (page < 0) return kGap;
    // Pages past the end map to the last entry, which is the content's bottom, so
    // PageTop(PageCount()) gives the end of the content.
    return page < static_cast<int>(tops_.size()) ? tops_[static_cast<size_t>(page)] : (tops_.empty() ? kGap : tops_.back());
}

void ReportPageView::UpdateGeometry() {
    const int pages = report_ ? report_->PageCount() : 0;
    double width = 0;
    // tops_[p]: where page p starts; one more entry for the end.
    tops_.assign(1, kGap);
    for (int p = 0; p < pages; ++p) {
        const QSizeF size = PageSize(p);
        width = std::max(width, size.width());
        // Heights are rounded up to whole pixels. For example, two 297 mm pages at 96 DPI are 1123
        // pixels each, giving tops 12, 1147 and 2282.
        tops_.push_back(tops_.back() + static_cast<int>(std::ceil(size.height())) + kGap);
    }
    const int contentWidth = static_cast<int>(std::ceil(width)) + 2 * kGap;
    const int contentHeight = tops_.back();
    // Each scroll range is the content size minus the viewport size, floored at zero, so content
    // smaller than the view does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void ReportPageView::ApplyFit() {
    if (fit_ == Fit::None) return;
    // The fit zoom comes from the first page only, so a report that mixes paper sizes fits by its
    // first page.
    const QSizeF page = report_ && report_->PageCount() > 0
                            ? QSizeF(report_->pages[0].width, report_->pages[0].height) * PixelsPerMm()
                            : QSizeF(210, 297) * PixelsPerMm();
    // For example, a 700-pixel viewport and a 210 mm page at 96 DPI give (700 - 24) / 793.7, about
    // 0.85.
    const double byWidth = (viewport()->width() - 2 * kGap) / page.width();
    const double byHeight = (viewport()->height() - 2 * kGap) / page.height();
    // WholePage takes the smaller ratio so that the page fits both across and down.
    const double zoom = std::clamp(fit_ == Fit::PageWidth ? byWidth : std::min(byWidth, byHeight), kMinZoom, kMaxZoom);
    if (std::abs(zoom - zoom_) > 1e-6) {
        // The current page is read before zoom_ changes, because CurrentPage uses the old tops_;
        // the view then scrolls back to that page. Repainting is left to Refresh, the only caller.
        const int page0 = CurrentPage();
        zoom_ = zoom;
        UpdateGeometry();
        verticalScrollBar()->setValue(PageTop(page0) - kGap);
        emit zoomChanged(zoom_);
    }
}

void ReportPageView::SetZoom(double zoom) {
    // Fit mode is left even when the requested zoom equals the current one.
    fit_ = Fit::None;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(zoom - zoom_) < 1e-6) return;
    const int page = CurrentPage();
    zoom_ = zoom;
    UpdateGeometry();
    verticalScrollBar()->setValue(PageTop(page) - kGap);
    viewport()->update();
    emit zoomChanged(zoom_);
}

void ReportPageView::SetFit(Fit fit) {
    fit_ = fit;
    Refresh();
}

int ReportPageView::CurrentPage() const {
    if (!report_ || report_->PageCount() == 0) return 0;
    // The page that holds the line a third of the way down the view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    // upper_bound finds the first top greater than y, and the page before it contains y. For
    // example, tops 12, 1147 and 2282 with y = 1200 give index 2, so the result is page 1. The
    // clamp covers a y above the first page or below the end.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    const int page = static_cast<int>(after - tops_.begin()) - 1;
    return std::clamp(page, 0, report_->PageCount() - 1);
}

void ReportPageView::GoToPage(int page) {
    if (!report_ || report_->PageCount() == 0) return;
    page = std::clamp(page, 0, report_->PageCount() - 1);
    // The scroll bar clamps values beyond its range, so the last pages may stop short of the
    // view's top.
    verticalScrollBar()->setValue(PageTop(page) - kGap);
    EmitCurrentPage();
}

void ReportPageView::Highlight(int page, int record) {
    highlightPage_ = page;
    highlightRecord_ = record;
    if (page >= 0 && report_ && record >= 0) {
        const DrawRecord& r = report_->pages[static_cast<size_t>(page)].records[static_cast<size_t>(record)];
        const double scale = PixelsPerMm() * zoom_;
        const int y = PageTop(page) + static_cast<int>(r.top * scale);
        // The view scrolls only when the record's top is above the view or within 40 pixels of its
        // bottom, and it then places the record a third of the way down. A page of -1 clears the
        // mark, because paintEvent never matches it.
        if (y < verticalScrollBar()->value() || y > verticalScrollBar()->value() + viewport()->height() - 40)
            verticalScrollBar()->setValue(y - viewport()->height() / 3);
    }
    viewport()->update();
    EmitCurrentPage();
}

const QImage& ReportPageView::PageImage(int page) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->page == page && std::abs(it->zoom - zoom_) < 1e-9) {
            // A hit moves to the front, so the list runs from most to least recently used and
            // pop_back drops the oldest image.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().image;
        }
    }
    // The render DPI is the logical DPI times the zoom, at least 1; for example, 96 DPI at zoom
    // 1.5 renders at 144 DPI.
    const int dpi = std::max(1, static_cast<int>(std::lround(logicalDpiX() * zoom_)));
    cache_.push_front({page, zoom_, RenderPage(*report_, page, dpi)});
    while (cache_.size() > kCachedPages) cache_.pop_back();
    return cache_.front().image;
}

void ReportPageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!report_) return;
    const int x0 = kGap - horizontalScrollBar()->value();
    const int y0 = -verticalScrollBar()->value();
    const int viewWidth = viewport()->width();
    for (int page = 0; page < report_->PageCount(); ++page) {
        const QSizeF size = PageSize(page);
        const int top = y0 + PageTop(page);
        // Pages are in top order, so the loop stops at the first page below the view and skips
        // pages wholly above it, rendering only the visible ones.
        if (top > viewport()->height()) break;
        if (top + size.height() < 0) continue;
        // Centred when the view is wider than the page.
        const int contentWidth = static_cast<int>(std::ceil(size.width())) + 2 * kGap;
        // For example, an 800-pixel view and a 600-pixel page give left = 100; wider pages follow
        // the horizontal scroll through x0.
        const int left = contentWidth < viewWidth ? (viewWidth - static_cast<int>(size.width())) / 2 : x0;
        const QImage& image = PageImage(page);
        // A translucent rectangle offset 3 pixels right and down gives the page a shadow.
        painter.fillRect(QRect(left + 3, top + 3, image.width(), image.height()), QColor(0, 0, 0, 90));
        painter.drawImage(QPoint(left, top), image);
        if (page == highlightPage_ && highlightRecord_ >= 0) {
            const DrawRecord& r = report_->pages[static_cast<size_t>(page)].records[static_cast<size_t>(highlightRecord_)];
            const double scale = PixelsPerMm() * zoom_;
            // The record's box in millimetres is scaled exactly like the page, so the mark lines
            // up with the rendered text.
            const QRectF mark(left + r.left * scale, top + r.top * scale, r.width * scale, r.height * scale);
            painter.setPen(QPen(QColor(0, 90, 200), 2));
            painter.setBrush(QColor(255, 230, 0, 70));
            painter.drawRect(mark);
        }
    }
}

void ReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Refresh refits the zoom and resets the scroll ranges for the new viewport size.
    Refresh();
}

void ReportPageView::scrollContentsBy(int, int) {
    // The base class would shift the viewport's pixels; this repaint draws everything again from
    // the scroll values that paintEvent reads.
    viewport()->update();
    EmitCurrentPage();
}

void ReportPageView::EmitCurrentPage() {
    const int page = CurrentPage();
    if (page != lastCurrent_) {
        // lastCurrent_ starts at -1, so the first call always signals.
        lastCurrent_ = page;
        emit currentPageChanged(page);
    }
}

void ReportPageView::keyPressEvent(QKeyEvent* event) {
    // Only Control combinations are handled here; every other key, including plain Home or
    // PageDown, goes to the base class for scrolling. GoToPage clamps its argument, so
    // Control+PageDown on the last page stays on that page.
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Home:
        if (control) return GoToPage(0);
        break;
    case Qt::Key_End:
        if (control && report_) return GoToPage(report_->PageCount() - 1);
        break;
    case Qt::Key_PageDown:
        if (control) return GoToPage(CurrentPage() + 1);
        break;
    case Qt::Key_PageUp:
        if (control) return GoToPage(CurrentPage() - 1);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Each step multiplies the zoom by 1.25 (1, then 1.25, then 1.5625). Equal is accepted
        // because it shares a key with plus.
        if (control) return SetZoom(zoom_ * 1.25);
        break;
    case Qt::Key_Minus:
        if (control) return SetZoom(zoom_ / 1.25);
        break;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Each event zooms by 10% whatever the size of its delta, and a zero vertical delta counts
        // as zooming out.
        SetZoom(event->angleDelta().y() > 0 ? zoom_ * 1.1 : zoom_ / 1.1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace orvel::reports
