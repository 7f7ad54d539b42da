/*
 * Writes a prepared report, made of pages of drawing records, to a file in one of six formats. PDF
 * and PNG paint each page through PaintPage, and HTML places every record absolutely in
 * millimetres. CSV, plain text and XLSX keep only the texts: BuildTable groups their left edges
 * into columns and their tops into rows first. Each writer reports after every page; a false
 * answer throws Stopped, which ExportReport turns into an empty list. Output goes through
 * QSaveFile, or through a ".tmp" file renamed at the end for XLSX, so a failure or stop leaves the
 * target as it was.
 */
#include "reports/report_export.h"

#include <xlsxwriter.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "util/errors.h"
#include "util/format.h"

namespace orvel::reports {

namespace {

std::string S(const QString& text) { return text.toStdString(); }

// Every failure in the writers ends here, as an Error naming the file and the reason.
[[noreturn]] void WriteFailed(const QString& fileName, const QString& why) {
    throw Error(Format("Não foi possível gravar o arquivo \"%s\": %s", S(fileName), S(why)));
}

// Stopped through the progress callback: nothing is kept.
struct Stopped {};

// `page` is the number of pages finished. With no callback the export never stops.
void Step(const ExportProgress& progress, int page) {
    if (progress && !progress(page)) throw Stopped{};
}

// A file written whole or not at all.
class Target {
public:
    // QSaveFile writes to a temporary file beside the target. If Commit is never reached, for
    // example after an exception, its destructor throws that file away and the old target stays.
    explicit Target(const QString& fileName) : file_(fileName) {
        if (!file_.open(QIODevice::WriteOnly)) WriteFailed(fileName, file_.errorString());
    }
    QIODevice& Device() { return file_; }
    // A short write is a failure, not a partial file.
    void Write(const QByteArray& bytes) {
        if (file_.write(bytes) != bytes.size()) WriteFailed(file_.fileName(), file_.errorString());
    }
    // Only here does the new content replace the target.
    void Commit() {
        if (!file_.commit()) WriteFailed(file_.fileName(), file_.errorString());
    }

private:
    QSaveFile file_;
};

// ------------------------------------------------------------------ table

// Values within `tolerance` of the one before them in sorted order belong to
// the same group; answers the first value of each group.
std::vector<double> Clusters(std::vector<double> values, double tolerance) {
    // Each value is compared with the first value of the current group, not with its neighbour.
    // For example, {30, 10, 10.6, 11.4} with tolerance 1 sorts to 10, 10.6, 11.4, 30 and answers
    // {10, 11.4, 30}. An empty input answers an empty list.
    std::sort(values.begin(), values.end());
    std::vector<double> clusters;
    for (double value : values)
        if (clusters.empty() || value - clusters.back() > tolerance) clusters.push_back(value);
    return clusters;
}

// The group of a value: the last one starting at or before it.
size_t ClusterOf(const std::vector<double>& clusters, double value) {
    // The 1e-9 slack keeps a value equal to a group start in that group despite rounding. A value
    // below the first start also falls in group 0. With {10, 11.4, 30}, 11 gives 0 and 11.4 gives
    // 1.
    auto it = std::upper_bound(clusters.begin(), clusters.end(), value + 1e-9);
    return it == clusters.begin() ? 0 : static_cast<size_t>(it - clusters.begin() - 1);
}

// In millimetres, the unit of the records' positions: a text joins a row when its top is within 1
// of the row's first top.
constexpr double kRowTolerance = 1.0;
constexpr double kColumnTolerance = 1.0;

// ------------------------------------------------------------------ formats

void ExportPdf(const PreparedReport& report, const QString& fileName, const ExportProgress& progress) {
    // The writer and painter live in an inner block, so the PDF is finished into the save file
    // before Commit replaces the target.
    Target target(fileName);
    {
        QPdfWriter writer(&target.Device());
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("Orvel"));
        writer.setResolution(1200);
        QPainter painter;
        for (int page = 0; page < report.PageCount(); ++page) {
            const PreparedPage& prepared = report.pages[static_cast<size_t>(page)];
            // Size and margins are set before begin or newPage, so every page gets its own paper
            // size. The zero margins put drawing coordinates at the paper edge.
            writer.setPageSize(QPageSize(QSizeF(prepared.width, prepared.height), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (page == 0) {
                if (!painter.begin(&writer)) WriteFailed(fileName, QStringLiteral("o PDF não pôde ser iniciado"));
            } else {
                writer.newPage();
            }
            PaintPage(painter, report, page);
            Step(progress, page + 1);
        }
        // With no pages the painter never began, so it is only ended when active.
        if (painter.isActive()) painter.end();
    }
    target.Commit();
}

// One file per page. A single page uses fileName unchanged; otherwise "out/rel.png" with 3 pages
// gives out/rel-1.png to out/rel-3.png. Every file stays open and is committed only after all
// pages rendered, so a stop or a render failure leaves none of them.
void ExportPng(const PreparedReport& report, const QString& fileName, const ExportProgress& progress, int dpi,
               QStringList& written) {
    const QFileInfo info(fileName);
    const QString base = info.path() + '/' + info.completeBaseName();
    // A name without an extension still gets ".png" on numbered pages.
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (int page = 0; page < report.PageCount(); ++page) {
        const QString name = report.PageCount() == 1 ? fileName : QStringLiteral("%1-%2.%3").arg(base).arg(page + 1).arg(suffix);
        auto file = std::make_unique<QSaveFile>(name);
        if (!file->open(QIODevice::WriteOnly) || !RenderPage(report, page, dpi).save(file.get(), "PNG"))
            WriteFailed(name, file->errorString());
        files.push_back(std::move(file));
        Step(progress, page + 1);
    }
    for (auto& file : files) {
        if (!file->commit()) WriteFailed(file->fileName(), file->errorString());
        // These names are what ExportReport answers for PNG.
        written << file->fileName();
    }
}

// Quotes a cell holding the separator, a quote, a line break, or leading or trailing whitespace,
// and doubles inner quotes. For example, a;"b" becomes "a;""b""".
QString CsvCell(const QString& text) {
    static const QRegularExpression special(QStringLiteral("[;\"\\r\\n]|^\\s|\\s$"));
    if (!text.contains(special)) return text;
    QString quoted = text;
    return '"' + quoted.replace('"', QLatin1String("\"\"")) + '"';
}

// Builds the whole file in memory and writes it once. Gaps before a cell's column become empty
// cells, so texts in columns 0 and 3 give "x;;;y". Nothing is padded after the last cell.
void ExportCsv(const PreparedReport& report, const QString& fileName, const ExportProgress& progress) {
    const ReportTable table = BuildTable(report);
    Target target(fileName);
    // The byte-order mark lets spreadsheets read the accents as UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    int page = 0;
    for (const TableRow& row : table.rows) {
        // A row's zero-based page equals the number of pages already done. Pages without texts are
        // jumped over.
        if (row.page != page) Step(progress, page = row.page);
        QStringList cells;
        for (const TableCell& cell : row.cells) {
            while (cells.size() < cell.column) cells << QString();
            cells << CsvCell(cell.text);
        }
        out += cells.join(';').toUtf8() + "\r\n";
    }
    // Reports the last pages, which the loop never reaches.
    Step(progress, report.PageCount());
    target.Write(out);
    target.Commit();
}

// Plain text: each row of texts on as many lines as its tallest text, each
// text at the column of its place from the leftmost text (a character for every 1.8 mm)
// but never over the one before it; pages end with a form feed.
void ExportText(const PreparedReport& report, const QString& fileName, const ExportProgress& progress) {
    constexpr double kCharacterWidth = 1.8;
    const ReportTable table = BuildTable(report);
    Target target(fileName);
    QString out;
    int page = 0;
    for (const TableRow& row : table.rows) {
        if (row.page != page) {
            out += '\f';
            Step(progress, page = row.page);
        }
        std::vector<QString> lines;
        for (const TableCell& cell : row.cells) {
            // Positions count from the leftmost column, so its texts start at character 0. A
            // column at 46 mm with the first at 10 mm gives 36 / 1.8 = 20.
            const double left = table.columnLefts[static_cast<size_t>(cell.column)] - table.columnLefts.front();
            const int column = static_cast<int>(std::lround(left / kCharacterWidth));
            const QStringList cellLines = cell.text.split('\n');
            // A row takes as many lines as its tallest text.
            if (lines.size() < static_cast<size_t>(cellLines.size())) lines.resize(static_cast<size_t>(cellLines.size()));
            // Every line of a text starts at the same column, after whatever
            // its row already holds.
            int start = column;
            for (int i = 0; i < cellLines.size(); ++i)
                start = std::max(start, static_cast<int>(lines[static_cast<size_t>(i)].size()) + (lines[static_cast<size_t>(i)].isEmpty() ? 0 : 1));
            for (int i = 0; i < cellLines.size(); ++i) {
                QString& line = lines[static_cast<size_t>(i)];
                // leftJustified only pads, and start is never less than the line's length, so
                // earlier texts are never cut.
                line = line.leftJustified(start, ' ') + cellLines[i];
            }
        }
        for (QString& line : lines) {
            while (line.endsWith(' ')) line.chop(1);
            out += line + QStringLiteral("\r\n");
        }
    }
    // Pages are separated and ended by form feeds; an empty table gives an empty file.
    if (!table.rows.empty()) out += '\f';
    Step(progress, report.PageCount());
    target.Write(out.toUtf8());
    target.Commit();
}

// Two decimals in CSS millimetres, so 12.5 becomes "12.50mm".
QString Mm(double value) { return QString::number(value, 'f', 2) + QStringLiteral("mm"); }

// "#rrggbb", without alpha.
QString Css(const QColor& color) { return color.name(QColor::HexRgb); }

// One declaration per framed side, all with the frame's width and colour. No sides answers an
// empty string.
QString BorderCss(const Frame& frame) {
    QString css;
    const QString line = QStringLiteral("%1 solid %2").arg(Mm(frame.width), Css(frame.color));
    if (frame.left) css += "border-left:" + line + ';';
    if (frame.top) css += "border-top:" + line + ';';
    if (frame.right) css += "border-right:" + line + ';';
    if (frame.bottom) css += "border-bottom:" + line + ';';
    return css;
}

// Each page is a relative div of the page's size, and its records are absolute children at their
// millimetre places. The text padding in the style sheet comes from kTextPaddingY and
// kTextPaddingX. The whole document is written once at the end.
void ExportHtml(const PreparedReport& report, const QString& fileName, const ExportProgress& progress) {
    Target target(fileName);
    QString out = QStringLiteral(
                      "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                      "<style>\n"
                      "body { background: #808080; margin: 0; padding: 8mm 0; }\n"
                      ".page { position: relative; background: white; margin: 0 auto 8mm auto; overflow: hidden; "
                      "page-break-after: always; box-shadow: 0 0 2mm #404040; }\n"
                      ".page div, .page img, .page svg { position: absolute; box-sizing: border-box; }\n"
                      ".t { white-space: pre; overflow: hidden; padding: %2 %3; line-height: normal; }\n"
                      "@media print { body { background: none; padding: 0; } .page { margin: 0; box-shadow: none; } }\n"
                      "</style>\n</head>\n<body>\n")
                      .arg(report.name.toHtmlEscaped(), Mm(kTextPaddingY), Mm(kTextPaddingX));
    for (int page = 0; page < report.PageCount(); ++page) {
        const PreparedPage& prepared = report.pages[static_cast<size_t>(page)];
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(Mm(prepared.width), Mm(prepared.height));
        for (const DrawRecord& record : prepared.records) {
            const RecordStyle& style = report.Style(record.style);
            const QString place = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                      .arg(Mm(record.left), Mm(record.top), Mm(record.width), Mm(record.height));
            switch (record.kind) {
            case RecordKind::Text: {
                const QFont& font = style.font;
                QString css = place + QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                                          .arg(font.family(), QString::number(font.pointSizeF()), Css(style.textColor));
                if (font.bold()) css += QLatin1String("font-weight:bold;");
                if (font.italic()) css += QLatin1String("font-style:italic;");
                if (font.underline()) css += QLatin1String("text-decoration:underline;");
                // Left alignment is the CSS default, so only centre and right add a rule.
                if (style.alignment & Qt::AlignHCenter) css += QLatin1String("text-align:center;");
                if (style.alignment & Qt::AlignRight) css += QLatin1String("text-align:right;");
                if (style.fill.isValid()) css += "background:" + Css(style.fill) + ';';
                css += BorderCss(style.frame);
                out += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
                           .arg(css, report.TextOf(record).toHtmlEscaped().replace('\n', QLatin1String("<br>")));
                break;
            }
            case RecordKind::Rectangle: {
                QString css = place + BorderCss(style.frame);
                if (style.fill.isValid()) css += "background:" + Css(style.fill) + ';';
                out += QStringLiteral("<div style=\"%1\"></div>\n").arg(css);
                break;
            }
            case RecordKind::Line: {
                // The line runs from the top-left to the bottom-right of its box. Sizes are raised
                // to 0.01 so a horizontal or vertical line still has a box and viewBox: width 50
                // with height 0 draws (0,0) to (50,0.01). The viewBox is in millimetres, so
                // stroke-width uses the frame's width directly, and overflow:visible keeps the
                // stroke from being clipped.
                const double w = record.width, h = record.height;
                out += QStringLiteral("<svg style=\"left:%1;top:%2;overflow:visible\" width=\"%3\" height=\"%4\" "
                                      "viewBox=\"0 0 %5 %6\"><line x1=\"0\" y1=\"0\" x2=\"%5\" y2=\"%6\" stroke=\"%7\" "
                                      "stroke-width=\"%8\"/></svg>\n")
                           .arg(Mm(record.left), Mm(record.top), Mm(std::max(w, 0.01)), Mm(std::max(h, 0.01)))
                           .arg(std::max(w, 0.01))
                           .arg(std::max(h, 0.01))
                           .arg(Css(style.frame.color))
                           .arg(style.frame.width);
                break;
            }
            case RecordKind::Picture: {
                // The picture is embedded as a base64 PNG data URI. "contain" fits it inside its
                // box without distortion.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                report.Picture(record.picture).save(&buffer, "PNG");
                out += QStringLiteral("<img style=\"%1object-fit:%2\" src=\"data:image/png;base64,%3\" alt=\"\">\n")
                           .arg(place, style.keepAspectRatio ? QStringLiteral("contain") : QStringLiteral("fill"),
                                QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        out += QLatin1String("</div>\n");
        Step(progress, page + 1);
    }
    out += QLatin1String("</body>\n</html>\n");
    target.Write(out.toUtf8());
    target.Commit();
}

// A text that reads as a Brazilian number ("1.234,50", "-12", "0,5"), not a
// code with leading zeros or a classification: its value.
std::optional<double> NumberOf(const QString& text) {
    // Takes an optional minus, then 0, or groups of three digits after dots, or digits without a
    // leading zero, then an optional comma fraction. "1.234,50" gives 1234.5 and "0,5" gives 0.5.
    // "007" and "1.23" stay text. The conversion drops the dots and turns the comma into a point.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d{0,2}(\\.\\d{3})+|[1-9]\\d*)(,\\d+)?$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    return QString(text).remove('.').replace(',', '.').toDouble();
}

// Uses libxlsxwriter in constant-memory mode, which writes each row out as the next one starts.
// That needs rows in ascending order, as the loop writes them.
void ExportXlsx(const PreparedReport& report, const QString& fileName, const ExportProgress& progress) {
    const ReportTable table = BuildTable(report);
    // Refuses tables beyond the library's row or column limits before anything is created.
    if (table.rows.size() >= LXW_ROW_MAX || table.columnLefts.size() >= LXW_COL_MAX)
        WriteFailed(fileName, QStringLiteral("o relatório é grande demais para uma planilha"));
    // Written beside the target, then put in its place.
    if (!QFileInfo(QFileInfo(fileName).absolutePath()).isDir())
        WriteFailed(fileName, QStringLiteral("a pasta não existe"));
    const QString temporary = fileName + QStringLiteral(".tmp");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(temporary.toLocal8Bit().constData(), &options);
    if (!workbook) WriteFailed(fileName, QStringLiteral("a planilha não pôde ser criada"));
    const QByteArray title = report.name.toUtf8();
    lxw_doc_properties properties{};
    // The title's bytes live in `title` for the rest of the function.
    properties.title = const_cast<char*>(title.constData());
    workbook_set_properties(workbook, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);
    lxw_format* boldWrapped = workbook_add_format(workbook);
    format_set_bold(boldWrapped);
    format_set_text_wrap(boldWrapped);
    // A 38 mm column becomes 20 characters; widths are kept between 2 and 100.
    for (size_t column = 0; column < table.columnWidths.size(); ++column) {
        // About 1.9 mm to a character of the default font.
        const double characters = std::clamp(table.columnWidths[column] / 1.9, 2.0, 100.0);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), characters, nullptr);
    }
    std::vector<lxw_row_t> pageBreaks;
    int page = 0;
    lxw_error error = LXW_NO_ERROR;
    // Stops at the first write error, which is reported after the workbook is closed.
    for (size_t r = 0; r < table.rows.size() && error == LXW_NO_ERROR; ++r) {
        const TableRow& row = table.rows[r];
        if (row.page != page) {
            page = row.page;
            // A break goes at the first row of each new page; breaks past the first 1000 are
            // dropped.
            if (pageBreaks.size() < 1000) pageBreaks.push_back(static_cast<lxw_row_t>(r));
            // A stop closes the workbook and deletes the temporary file, so no partial sheet is
            // left.
            if (progress && !progress(page)) {
                workbook_close(workbook);
                std::filesystem::remove(temporary.toStdString());
                throw Stopped{};
            }
        }
        for (const TableCell& cell : row.cells) {
            const bool multiline = cell.text.contains('\n');
            // Wrapping is set only on multi-line texts, so their line breaks show. Bold follows
            // the cell.
            lxw_format* format = cell.bold ? (multiline ? boldWrapped : bold) : (multiline ? wrapped : nullptr);
            const auto column = static_cast<lxw_col_t>(cell.column);
            // Numbers go in as number cells, so the sheet can calculate with them.
            if (const auto number = NumberOf(cell.text)) {
                error = worksheet_write_number(sheet, static_cast<lxw_row_t>(r), column, *number, format);
            } else {
                error = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), column, cell.text.toUtf8().constData(), format);
            }
            if (error != LXW_NO_ERROR) break;
        }
    }
    // Breaks are set only when the rows were written and at least one page starts after the first.
    if (error == LXW_NO_ERROR && !pageBreaks.empty()) {
        pageBreaks.push_back(0);  // the list ends with a zero
        worksheet_set_h_pagebreaks(sheet, pageBreaks.data());
    }
    if (error == LXW_NO_ERROR && progress && !progress(report.PageCount())) {
        workbook_close(workbook);
        std::filesystem::remove(temporary.toStdString());
        throw Stopped{};
    }
    // The workbook is always closed. An earlier write error is reported over a close error.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    std::error_code ec;
    // The temporary file replaces the target only when everything succeeded; otherwise it is
    // deleted and the library's or filesystem's message is reported.
    if (error == LXW_NO_ERROR) std::filesystem::rename(temporary.toStdString(), fileName.toStdString(), ec);
    if (error != LXW_NO_ERROR || ec) {
        std::filesystem::remove(temporary.toStdString());
        WriteFailed(fileName, error != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(error)) : QString::fromStdString(ec.message()));
    }
}

}  // namespace

// The order in which the formats are offered.
const std::vector<ExportFormat>& ExportFormats() {
    static const std::vector<ExportFormat> formats = {ExportFormat::Pdf,  ExportFormat::Xlsx, ExportFormat::Csv,
                                                      ExportFormat::Text, ExportFormat::Html, ExportFormat::Png};
    return formats;
}

// Ignores case and outer spaces, so " PDF " gives Pdf. Accepts the names from ExportFormatName
// plus "text" for txt. On false, `format` is left unchanged.
bool ExportFormatFromName(const QString& name, ExportFormat& format) {
    const QString lower = name.trimmed().toLower();
    for (ExportFormat candidate : ExportFormats()) {
        if (lower == ExportFormatName(candidate)) {
            format = candidate;
            return true;
        }
    }
    if (lower == QLatin1String("text")) {
        format = ExportFormat::Text;
        return true;
    }
    return false;
}

// The file extension of each format, also used for matching names and building filters.
QString ExportFormatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Html: return QStringLiteral("html");
    case ExportFormat::Png: return QStringLiteral("png");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    }
    return {};
}

QString ExportFormatCaption(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("Arquivo PDF");
    case ExportFormat::Csv: return QString::fromUtf8("Arquivo CSV (separado por ponto e vírgula)");
    case ExportFormat::Text: return QStringLiteral("Arquivo texto");
    case ExportFormat::Html: return QStringLiteral("Arquivo HTML");
    case ExportFormat::Png: return QString::fromUtf8("Imagens PNG (uma por página)");
    case ExportFormat::Xlsx: return QStringLiteral("Planilha do Excel");
    }
    return {};
}

// For example "Arquivo PDF (*.pdf)".
QString ExportFormatFilter(ExportFormat format) {
    return QStringLiteral("%1 (*.%2)").arg(ExportFormatCaption(format), ExportFormatName(format));
}

// Converts the page from millimetres to pixels: 210 mm at 150 dpi is 210 / 25.4 × 150 = 1240.16,
// so 1240. The dots-per-metre setting, 150 / 0.0254 ≈ 5906, keeps the dpi in the saved file. The
// white fill is needed because a new RGB32 image is not cleared. at() throws on a bad page index.
QImage RenderPage(const PreparedReport& report, int page, int dpi) {
    const PreparedPage& prepared = report.pages.at(static_cast<size_t>(page));
    const QSize size(static_cast<int>(std::lround(prepared.width / 25.4 * dpi)),
                     static_cast<int>(std::lround(prepared.height / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, report, page);
    return image;
}

// Only texts that are not blank count. Columns are found from their left edges across all pages.
// Texts sharing a row and column are joined with a space in drawing order. A column's width
// becomes the distance to the next column, while the last keeps the width of its widest text.
ReportTable BuildTable(const PreparedReport& report) {
    ReportTable table;
    struct Item {
        int page;
        const DrawRecord* record;
    };
    std::vector<Item> items;
    std::vector<double> lefts;
    for (int page = 0; page < report.PageCount(); ++page) {
        for (const DrawRecord& record : report.pages[static_cast<size_t>(page)].records) {
            if (record.kind != RecordKind::Text || report.TextOf(record).trimmed().isEmpty()) continue;
            items.push_back({page, &record});
            lefts.push_back(record.left);
        }
    }
    table.columnLefts = Clusters(lefts, kColumnTolerance);
    table.columnWidths.assign(table.columnLefts.size(), 0);
    // Sorts by page, then top. Being stable, it keeps drawing order among equal tops.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.page != b.page ? a.page < b.page : a.record->top < b.record->top;
    });
    for (size_t i = 0; i < items.size();) {
        TableRow row;
        row.page = items[i].page;
        row.top = items[i].record->top;
        std::map<int, TableCell> cells;
        // Rows are gathered greedily: tops 20.0, 20.8 and 21.5 give one row of the first two, and
        // 21.5 starts the next.
        for (; i < items.size() && items[i].page == row.page && items[i].record->top - row.top <= kRowTolerance; ++i) {
            const DrawRecord& record = *items[i].record;
            const int column = static_cast<int>(ClusterOf(table.columnLefts, record.left));
            // The map keeps the row's cells in column order.
            TableCell& cell = cells[column];
            cell.column = column;
            if (!cell.text.isEmpty()) cell.text += ' ';
            cell.text += report.TextOf(record);
            // The last text joined into a cell decides whether it is bold.
            cell.bold = report.Style(record.style).font.bold();
            double& width = table.columnWidths[static_cast<size_t>(column)];
            width = std::max(width, static_cast<double>(record.width));
        }
        for (auto& [column, cell] : cells) row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
    }
    // A column reaches the next one.
    for (size_t c = 0; c + 1 < table.columnLefts.size(); ++c)
        table.columnWidths[c] = table.columnLefts[c + 1] - table.columnLefts[c];
    return table;
}

// Answers the files written: fileName, or the page files for PNG. A stop answers an empty list,
// and write failures propagate as Error.
QStringList ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                         const ExportProgress& progress, const ExportOptions& options) {
    QStringList written;
    try {
        switch (format) {
        case ExportFormat::Pdf: ExportPdf(report, fileName, progress); break;
        case ExportFormat::Csv: ExportCsv(report, fileName, progress); break;
        case ExportFormat::Text: ExportText(report, fileName, progress); break;
        case ExportFormat::Html: ExportHtml(report, fileName, progress); break;
        case ExportFormat::Png: ExportPng(report, fileName, progress, options.imageDpi, written); return written;
        case ExportFormat::Xlsx: ExportXlsx(report, fileName, progress); break;
        }
    } catch (const Stopped&) {
        // A stopped export leaves no file, since nothing was committed.
        return {};
    }
    written << fileName;
    return written;
}

}  // namespace orvel::reports
