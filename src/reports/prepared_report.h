#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

#include "reports/report_template.h"

class QPainter;

// A prepared report: pages of drawing records in millimetres, made once by
// the engine and then painted by the preview, the printer and every export.

namespace orvel::reports {

// How records are drawn; shared by every record that looks the same.
struct RecordStyle {
    QFont font;  // text records
    QColor textColor;
    int alignment = 0;  // Qt::Alignment flags, plus Qt::TextWordWrap
    Frame frame;        // text and rectangle frames; the pen of lines
    QColor fill;        // invalid: none
    bool keepAspectRatio = true;  // pictures
    bool operator==(const RecordStyle&) const = default;
};

enum class RecordKind : uint8_t { Text, Line, Rectangle, Picture };

struct DrawRecord {
    // Place on the page in millimetres; a line goes from the top left corner
    // to the bottom right one.
    float left = 0, top = 0, width = 0, height = 0;
    RecordKind kind = RecordKind::Text;
    // The text holds the total-pages mark, replaced when it is drawn.
    bool totalPagesMark = false;
    // The text runs past its object's edges and is cut there.
    bool clip = false;
    uint16_t style = 0;
    int32_t picture = -1;  // Picture: index of the report's pictures
    QString text;          // Text: its lines, separated by "\n" unless the style wraps

    QRectF Rect() const { return QRectF(left, top, width, height); }
};

struct PreparedPage {
    double width = 210, height = 297;  // millimetres
    std::vector<DrawRecord> records;
};

// Texts are measured, and drawn on every device, at this resolution, so a
// line fits its box on screen, on paper and in a PDF alike.
inline constexpr double kMeasureDpi = 1200;

// Inner margins of text objects, in millimetres.
inline constexpr double kTextPaddingX = 0.5;
inline constexpr double kTextPaddingY = 0.25;

class PreparedReport {
public:
    // Where the total number of pages goes in a record's text.
    static constexpr char16_t kTotalPagesMark = 0xE000;

    QString name;  // the report's stored name
    std::vector<PreparedPage> pages;
    bool complete = false;

    int PageCount() const { return static_cast<int>(pages.size()); }
    void Clear();

    uint16_t AddStyle(const RecordStyle& style);
    const RecordStyle& Style(uint16_t index) const { return styles_[index]; }
    int AddPicture(const QImage& picture);
    const QImage& Picture(int index) const { return pictures_[static_cast<size_t>(index)]; }

    // A record's text as it is shown: the total-pages mark replaced by the
    // number of pages (while the report is still being prepared, the pages
    // so far).
    QString TextOf(const DrawRecord& record) const;

    // The first page at or after `fromPage` (wrapping round) with a text
    // record containing `text` (ignoring case); -1 when none.
    int FindText(const QString& text, int fromPage, int* recordIndex = nullptr) const;

private:
    std::vector<RecordStyle> styles_;
    std::vector<QImage> pictures_;
};

// Paints a page on the painter's device with its top left corner at the
// painter's origin, in the device's own resolution (its logical dots per
// inch), so the same page is right on screen, paper, PDF and images. A zoom
// is the painter's scale. The background is left to the caller.
void PaintPage(QPainter& painter, const PreparedReport& report, int page);

// The font of a report object, as records and measurements use it.
QFont MakeFont(const ReportFont& font);

}  // namespace orvel::reports
