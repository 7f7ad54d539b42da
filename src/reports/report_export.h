#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/prepared_report.h"

// Exports of a prepared report. Every file is written whole or not at all
// (a new file put in place at the end); a file that cannot be written raises
// orvel::Error naming it.

namespace orvel::reports {

enum class ExportFormat { Pdf, Csv, Text, Html, Png, Xlsx };

// Every format, in the order menus offer them.
const std::vector<ExportFormat>& ExportFormats();
// "pdf", "csv", "txt", "html", "png", "xlsx" (ignoring case; "text" too).
bool ExportFormatFromName(const QString& name, ExportFormat& format);
QString ExportFormatName(ExportFormat format);      // "pdf"
QString ExportFormatCaption(ExportFormat format);   // "Arquivo PDF"
QString ExportFormatFilter(ExportFormat format);    // "Arquivo PDF (*.pdf)"

// Called after each page written; answering false stops (nothing is kept).
using ExportProgress = std::function<bool(int page)>;

struct ExportOptions {
    int imageDpi = 150;  // PNG
};

// Writes the report; answers the files written (PNG: one a page, numbered
// "<name>-1.png"... when there is more than one page), or nothing when
// stopped.
QStringList ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                         const ExportProgress& progress = {}, const ExportOptions& options = {});

// The page as an image at a resolution (white paper).
QImage RenderPage(const PreparedReport& report, int page, int dpi);

// --- the layout the table-like exports share

// The texts of a report as rows and columns: texts whose tops are within a
// millimetre form a row, and texts starting within a millimetre of each
// other across the report share a column.
struct TableCell {
    int column = 0;
    QString text;
    bool bold = false;
};
struct TableRow {
    int page = 0;
    double top = 0;  // millimetres
    std::vector<TableCell> cells;  // by column
};
struct ReportTable {
    std::vector<double> columnLefts;   // millimetres, ascending
    std::vector<double> columnWidths;  // up to the next column (the last: its widest text)
    std::vector<TableRow> rows;
};
ReportTable BuildTable(const PreparedReport& report);

}  // namespace orvel::reports
