/*
 * Stores the pages of drawing records a report run produced and paints one page on any QPainter
 * device. Styles and pictures are kept once, in side tables that records name by index. PaintPage
 * turns each record's millimetre box into device units from the device's logical dots per inch,
 * then draws the record according to its kind. Text is laid out with a font enlarged to the
 * measuring resolution and then scaled back, so each line keeps the width the engine measured.
 */
#include "reports/prepared_report.h"

#include <QPaintDevice>
#include <QFontMetricsF>
#include <QPainter>

namespace orvel::reports {

void PreparedReport::Clear() {
    pages.clear();
    styles_.clear();
    pictures_.clear();
    complete = false;
}

// Equal styles, with every field compared, share one index found by a linear search, so many rows
// with the same look add a single entry.
uint16_t PreparedReport::AddStyle(const RecordStyle& style) {
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<uint16_t>(i);
    // A script that gives every row a look of its own runs out of styles at
    // last; the rest then share the last one.
    if (styles_.size() >= 0xFFFF) return 0xFFFE;
    styles_.push_back(style);
    return static_cast<uint16_t>(styles_.size() - 1);
}

int PreparedReport::AddPicture(const QImage& picture) {
    pictures_.push_back(picture);
    return static_cast<int>(pictures_.size() - 1);
}

QString PreparedReport::TextOf(const DrawRecord& record) const {
    if (!record.totalPagesMark) return record.text;
    QString text = record.text;
    return text.replace(QChar(kTotalPagesMark), QString::number(PageCount()));
}

int PreparedReport::FindText(const QString& text, int fromPage, int* recordIndex) const {
    const int count = PageCount();
    if (text.isEmpty() || count == 0) return -1;
    for (int step = 0; step < count; ++step) {
        // The search starts at fromPage taken modulo the count and wraps round. With 3 pages and
        // fromPage -1, step 0 gives ((-1 % 3) + 3) % 3 = 2, the last page. With fromPage 5 the
        // pages run 2, then 0, then 1.
        const int page = ((fromPage % count) + count + step) % count;
        const auto& records = pages[static_cast<size_t>(page)].records;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].kind != RecordKind::Text) continue;
            // The match uses the text as displayed, with the marks replaced, and the first
            // matching record of a page wins.
            if (TextOf(records[i]).contains(text, Qt::CaseInsensitive)) {
                if (recordIndex) *recordIndex = static_cast<int>(i);
                return page;
            }
        }
    }
    return -1;
}

QFont MakeFont(const ReportFont& font) {
    QFont out(font.name);
    out.setPointSizeF(font.size);
    out.setBold(font.bold);
    out.setItalic(font.italic);
    out.setUnderline(font.underline);
    // Unhinted glyphs scale evenly, so a page measures the same on screen,
    // on paper and in a PDF.
    out.setHintingPreference(QFont::PreferNoHinting);
    return out;
}

namespace {

// A width under one device unit becomes a cosmetic one-pixel pen, so a hairline stays visible at
// any zoom. For example, 0.1 times scale 3.78 (96 dpi) is 0.378, under one. Square caps close the
// corners where two frame sides meet.
QPen PenOf(const Frame& frame, double scale) {
    QPen pen(frame.color);
    const double width = frame.width * scale;
    if (width < 1) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    } else {
        pen.setWidthF(width);
    }
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void DrawFrame(QPainter& painter, const QRectF& rect, const Frame& frame, double scale) {
    if (!frame.Any()) return;
    painter.setPen(PenOf(frame, scale));
    if (frame.left) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.top) painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.right) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.bottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// The lines of a record's text, one by one at the places the engine measured
// (so a line never wraps again at another resolution).
void DrawTextLines(QPainter& painter, const QRectF& inner, const RecordStyle& style, const QString& text,
                   const QRectF* clip) {
    if (text.isEmpty()) return;
    // Glyph advances are rounded at the device's resolution, and a line
    // would come out wider or narrower than measured: the text is laid out
    // at the measuring resolution and scaled down to the device.
    const double scale = painter.device()->logicalDpiY() / kMeasureDpi;
    // At 96 dpi the scale is 96 / 1200 = 0.08, so a 10 point font is set to 125 points. Its
    // metrics, multiplied by 0.08, give back the measured sizes in device units.
    QFont font = style.font;
    font.setPointSizeF(style.font.pointSizeF() / scale);
    painter.setFont(font);
    painter.setPen(style.textColor);
    const QFontMetricsF metrics(font, painter.device());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double lineHeight = (metrics.ascent() + metrics.descent()) * scale;
    const double leading = metrics.leading() * scale;
    // Leading is counted only between lines, so three lines take 3 line heights plus 2 leadings.
    const double block = lines.size() * lineHeight + (lines.size() - 1) * leading;
    double y = inner.top();
    if (style.alignment & Qt::AlignVCenter) y += (inner.height() - block) / 2;
    // Bottom alignment is checked last and wins over vertical centring; with neither flag, the
    // text starts at the top of the inner box.
    if (style.alignment & Qt::AlignBottom) y = inner.bottom() - block;
    if (clip) {
        // The clip is the record's whole box, not the padded one, and it is saved so that it ends
        // with this record.
        painter.save();
        painter.setClipRect(*clip, Qt::IntersectClip);
    }
    for (const QString& line : lines) {
        double x = inner.left();
        if (style.alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const double advance = metrics.horizontalAdvance(line) * scale;
            x = (style.alignment & Qt::AlignRight) ? inner.right() - advance : inner.left() + (inner.width() - advance) / 2;
        }
        if (!line.isEmpty() && scale == 1) {  // a PDF, written at the measuring resolution
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
        } else if (!line.isEmpty()) {
            // Each line is drawn at the origin of a scaled coordinate system, so the enlarged
            // glyphs shrink to device size; the transform is then restored for the next line.
            painter.save();
            painter.translate(x, y + metrics.ascent() * scale);
            painter.scale(scale, scale);
            painter.drawText(QPointF(0, 0), line);
            painter.restore();
        }
        y += lineHeight + leading;
    }
    if (clip) painter.restore();
}

}  // namespace

void PaintPage(QPainter& painter, const PreparedReport& report, int page) {
    if (page < 0 || page >= report.PageCount()) return;
    QPaintDevice* device = painter.device();
    // Device units per millimetre: 96 dpi gives 96 / 25.4 ≈ 3.78.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DrawRecord& record : report.pages[static_cast<size_t>(page)].records) {
        const QRectF rect(record.left * sx, record.top * sy, record.width * sx, record.height * sy);
        const RecordStyle& style = report.Style(record.style);
        switch (record.kind) {
        case RecordKind::Text: {
            if (style.fill.isValid()) painter.fillRect(rect, style.fill);
            const QRectF inner = rect.adjusted(kTextPaddingX * sx, kTextPaddingY * sy, -kTextPaddingX * sx,
                                               -kTextPaddingY * sy);
            DrawTextLines(painter, inner, style, report.TextOf(record), record.clip ? &rect : nullptr);
            // The frame is drawn after the fill and the text, so it stays on top of both.
            DrawFrame(painter, rect, style.frame, sx);
            break;
        }
        case RecordKind::Rectangle:
            if (style.fill.isValid()) painter.fillRect(rect, style.fill);
            DrawFrame(painter, rect, style.frame, sx);
            break;
        case RecordKind::Line:
            painter.setPen(PenOf(style.frame, sx));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case RecordKind::Picture: {
            const QImage& image = report.Picture(record.picture);
            if (image.isNull()) break;
            QRectF target = rect;
            // With the aspect ratio kept, a 200 by 100 image in a 50 by 50 box is scaled to 50 by
            // 25 and centred, leaving 12.5 above and below. Otherwise the image is stretched to
            // fill the box.
            if (style.keepAspectRatio) {
                QSizeF size = image.size();
                size.scale(rect.size(), Qt::KeepAspectRatio);
                target = QRectF(QPointF(), size);
                target.moveCenter(rect.center());
            }
            painter.drawImage(target, image);
            break;
        }
        }
    }
    painter.restore();
}

}  // namespace orvel::reports
