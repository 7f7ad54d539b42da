#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QRectF>
#include <list>
#include <vector>

#include "reports/prepared_report.h"

namespace orvel::reports {

// The pages of a prepared report one below the other, at their real
// proportions, at a zoom (1 is the real size on this screen). The report may
// still be growing: Refresh() takes in new pages.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, WholePage, PageWidth };

    explicit ReportPageView(QWidget* parent = nullptr);

    void SetReport(const PreparedReport* report);
    // New pages, or pages that may look different (the page total).
    void Refresh(bool redrawPages = false);

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);  // a fixed zoom
    void SetFit(Fit fit);       // a zoom that follows the window's size
    Fit CurrentFit() const { return fit_; }

    // 0-based; the page at the top of the view.
    int CurrentPage() const;
    void GoToPage(int page);
    // Marks a text record (page, index in the page); -1 clears the mark.
    void Highlight(int page, int record);
    int HighlightedPage() const { return highlightPage_; }
    int HighlightedRecord() const { return highlightRecord_; }

    // Screen pixels of a millimetre at zoom 1.
    double PixelsPerMm() const;

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF PageSize(int page) const;  // pixels at the current zoom
    int PageTop(int page) const;
    void UpdateGeometry();
    void ApplyFit();
    const QImage& PageImage(int page);
    void EmitCurrentPage();

    const PreparedReport* report_ = nullptr;
    double zoom_ = 1;
    Fit fit_ = Fit::PageWidth;
    int highlightPage_ = -1, highlightRecord_ = -1;
    int lastCurrent_ = -1;
    std::vector<int> tops_;  // pixels: where each page starts, then the end
    // The last pages drawn, most recent first.
    struct Cached {
        int page;
        double zoom;
        QImage image;
    };
    std::list<Cached> cache_;
};

}  // namespace orvel::reports
