#pragma once
#include <QPageLayout>

#include "reports/prepared_report.h"
#include "reports/report_template.h"

class QPrinter;
class QWidget;

namespace orvel::reports {

// The print dialog on a printer set up for the report's paper (the pages of
// the report to choose from); false when the person cancels.
bool ChoosePrinter(QPrinter& printer, const PreparedReport& report, QWidget* parent);
// Prints the pages the printer's range asks for (all by default), each at
// its real size from the paper's corner. Raises orvel::Error when the
// printer cannot start.
void PrintPages(const PreparedReport& report, QPrinter& printer);
// The print dialog, then the pages; false when cancelled.
bool PrintReport(const PreparedReport& report, QWidget* parent);

// The page settings as Qt's page layout, and back.
QPageLayout PageLayoutOf(const PageSettings& page);
PageSettings PageSettingsOf(const QPageLayout& layout);
// The page set-up dialog on the template's page; true when changed.
bool SetUpPage(PageSettings& page, QWidget* parent);

}  // namespace orvel::reports
