#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "reports/prepared_report.h"
#include "reports/report_data.h"
#include "reports/report_template.h"

// The engine: runs a template over its data sets and lays the result out in
// pages of drawing records.
//
// Layout: the page header (and column header) at the top of every page, the
// report title after it on the first page, then each master data band once
// per record with its group headers and footers, the report summary at the
// end, and the page footer at the bottom of every page. A band's child comes
// right after it (also when the band itself is hidden). A band grows with
// its stretching texts, whose growth moves the objects below them down; a
// band that does not fit in what is left of a page
// moves to the next page, and one taller than a whole page is split between
// pages at a line of its texts. Variables: Page, TotalPages (a second pass
// runs first when the report needs the total for more than writing it),
// Line (the record's number in its data band), Date, Time (the moment the
// run started). Aggregates SUM, COUNT, MIN and MAX add up the records a data
// band printed: in a group footer those of the group, in a page footer those
// of the page, elsewhere those of the whole report.

namespace orvel::reports {

// What a run offers the template besides its own content.
struct ReportEnvironment {
    std::vector<ReportDataSet*> dataSets;
    // Functions callable from scripts by these names; each call goes to
    // userFunction with the name and the arguments.
    QStringList functions;
    std::function<QVariant(const QString& name, const QVariantList& arguments)> userFunction;
    // Variables answered by getValue.
    QStringList variables;
    std::function<QVariant(const QString& name)> getValue;
    // Date and Time; invalid: the moment the run starts.
    QDateTime now;
};

// Called after each page with the number of pages made so far (firstPass
// while the pages are only being counted); answering false stops the run.
using PageProgress = std::function<bool(int pages, bool firstPass)>;

// Prepares the report into `out` (cleared first). Answers false when stopped
// by `progress` (the pages made so far stay, `out.complete` stays false).
// Raises orvel::Error for what stops a template from running: a script or
// expression error (with the object and the line), an unknown data set,
// field, child band or event function.
bool PrepareReport(const ReportTemplate& report, const ReportEnvironment& environment, PreparedReport& out,
                   const PageProgress& progress = {});

}  // namespace orvel::reports
