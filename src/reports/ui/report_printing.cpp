/*
 * Connects prepared reports and page settings to Qt's printing. SetUpPrinter sets a QPrinter up
 * from the report's first page, the print dialog chooses the range, and PrintPages paints each
 * chosen page on full-page paper with zero margins. PageLayoutOf and PageSettingsOf convert
 * between PageSettings and QPageLayout, so the page set-up dialog can edit a template's page and
 * report whether anything changed.
 */
#include "reports/ui/report_printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "util/errors.h"

namespace orvel::reports {

namespace {

QPageSize PageSizeOf(double width, double height) {
    // The shorter side always becomes the width, because orientation is set separately; a 297 ×
    // 210 page becomes 210 × 297, and FuzzyMatch lets Qt map near sizes to a named paper.
    return QPageSize(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

void SetUpPrinter(QPrinter& printer, const PreparedReport& report) {
    // A full page with zero margins puts the painter's origin at the paper's corner. An empty
    // report gets only its name.
    printer.setFullPage(true);
    printer.setDocName(report.name);
    if (report.PageCount() == 0) return;
    const PreparedPage& first = report.pages.front();
    printer.setPageSize(PageSizeOf(first.width, first.height));
    printer.setPageOrientation(first.width > first.height ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFromTo(1, report.PageCount());
}

}  // namespace

bool ChoosePrinter(QPrinter& printer, const PreparedReport& report, QWidget* parent) {
    SetUpPrinter(printer, report);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, std::max(1, report.PageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void PrintPages(const PreparedReport& report, QPrinter& printer) {
    if (report.PageCount() == 0) return;
    printer.setFullPage(true);
    int from = 1, to = report.PageCount();
    // A range starting at zero is ignored and every page prints; otherwise the end is clamped
    // between from and PageCount, so 3–99 on a 10-page report prints pages 3 to 10. The
    // current-page and selection ranges print only page 1.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(report.PageCount(), std::max(from, printer.toPage()));
    } else if (printer.printRange() == QPrinter::CurrentPage || printer.printRange() == QPrinter::Selection) {
        to = from;
    }
    QPainter painter;
    for (int page = from; page <= to; ++page) {
        const PreparedPage& prepared = report.pages[static_cast<size_t>(page - 1)];
        if (page > from) {
            // Each later page sets its own paper before newPage, so reports with mixed sizes print
            // each page on matching paper.
            printer.setPageSize(PageSizeOf(prepared.width, prepared.height));
            printer.newPage();
        }
        // begin waits until the first page is due, and its failure raises an Error before anything
        // is painted.
        if (page == from && !painter.begin(&printer))
            throw Error("A impressora não pôde iniciar a impressão do relatório.");
        PaintPage(painter, report, page - 1);
    }
    painter.end();
}

bool PrintReport(const PreparedReport& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, report, parent)) return false;
    PrintPages(report, printer);
    return true;
}

QPageLayout PageLayoutOf(const PageSettings& page) {
    const bool landscape = page.orientation == Orientation::Landscape;
    return QPageLayout(PageSizeOf(page.width, page.height), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin),
                       QPageLayout::Millimeter);
}

PageSettings PageSettingsOf(const QPageLayout& layout) {
    PageSettings page;
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const Orientation orientation =
        layout.orientation() == QPageLayout::Landscape ? Orientation::Landscape : Orientation::Portrait;
    QString paper = QStringLiteral("Custom");
    // When several known papers lie within 1 mm on both sides, the last one in PaperSizes wins;
    // with no match, the paper stays Custom.
    for (const PaperSize& known : PaperSizes())
        if (std::abs(known.width - size.width()) < 1 && std::abs(known.height - size.height()) < 1)
            paper = QLatin1String(known.name);
    page.width = size.width();
    page.height = size.height();
    page.SetPaper(paper, orientation);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    page.leftMargin = margins.left();
    page.topMargin = margins.top();
    page.rightMargin = margins.right();
    page.bottomMargin = margins.bottom();
    return page;
}

bool SetUpPage(PageSettings& page, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageLayoutOf(page));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8("Configurar página"));
    if (dialog.exec() != QDialog::Accepted) return false;
    const PageSettings chosen = PageSettingsOf(printer.pageLayout());
    // False is returned both on cancel and when the result equals the settings already held, so
    // callers react only to real changes.
    if (chosen == page) return false;
    page = chosen;
    return true;
}

}  // namespace orvel::reports
